#include "desktop/iec/compiler/scanner/st_lexer.h"

namespace velmora {
namespace {

// Walks over a literal. A step that fails does not move.
class LiteralCursor {
public:
    explicit LiteralCursor(std::string_view text) : text_{text} {}

    std::size_t Length() const { return length_; }
    bool Word(std::string_view word) { return Step(MatchWord(Rest(), word)); }
    bool Digits(std::string_view digits = kDigits) { return Step(MatchDigits(Rest(), digits)); }
    bool Fraction() {
        const std::size_t digits = Rest().starts_with('.') ? MatchInteger(Rest().substr(1)) : 0;
        return digits > 0 && Step(1 + digits);
    }

private:
    std::string_view Rest() const { return text_.substr(length_); }
    bool Step(std::size_t count) {
        length_ += count;
        return count > 0;
    }

    std::string_view text_;
    std::size_t length_ = 0;
};

std::size_t MatchBased(std::string_view text, std::string_view prefix, std::string_view digits) {
    LiteralCursor in{text};
    return in.Word(prefix) && in.Digits(digits) ? in.Length() : 0;
}

std::size_t MatchBinary(std::string_view text) {
    return MatchBased(text, "2#", "01");
}

std::size_t MatchOctal(std::string_view text) {
    return MatchBased(text, "8#", "01234567");
}

std::size_t MatchHex(std::string_view text) {
    return MatchBased(text, "16#", "0123456789ABCDEF");
}

std::size_t MatchReal(std::string_view text) {
    LiteralCursor in{text};
    if (!in.Digits() || !in.Fraction()) return 0;
    const std::size_t mantissa = in.Length();
    const bool marked = in.Word("E+") || in.Word("E-") || in.Word("E");
    return marked && in.Digits() ? in.Length() : mantissa;
}

constexpr std::string_view kTimeUnits[] = {"D", "H", "M", "S", "MS"};
constexpr int kTimeUnitCount = static_cast<int>(std::size(kTimeUnits));

// The first component may have any unit. From the end, so that "ms" is not taken for "m".
int TakeAnyTimeUnit(LiteralCursor& in) {
    int unit = kTimeUnitCount - 1;
    while (unit >= 0 && !in.Word(kTimeUnits[unit])) --unit;
    return unit;
}

// No unit may be left out between two components, and only the last can have a fraction.
std::size_t MatchTime(std::string_view text) {
    LiteralCursor in{text};
    if (!in.Word("T#") && !in.Word("TIME#")) return 0;
    in.Word("-");
    if (!in.Digits()) return 0;
    bool closed = in.Fraction();
    int unit = TakeAnyTimeUnit(in);
    if (unit < 0) return 0;

    std::size_t length = in.Length();
    while (!closed && ++unit < kTimeUnitCount) {
        in.Word("_");
        if (!in.Digits()) break;
        closed = in.Fraction();
        if (!in.Word(kTimeUnits[unit])) break;
        length = in.Length();
    }
    return length;
}

std::size_t MatchDateTime(std::string_view text) {
    LiteralCursor in{text};
    if ((!in.Word("DT#") && !in.Word("DATE_AND_TIME#")) || !in.Digits()) return 0;
    for (const std::string_view separator : {"-", "-", "-", ":", ":"}) {
        if (!in.Word(separator) || !in.Digits()) return 0;
    }
    in.Fraction();
    return in.Length();
}

constexpr TTokenDef kTokens[] = {
    {T_IDENTIFIER, kLetters, MatchIdentifier},
    {T_INTEGER, kDigits, MatchInteger},
    {T_CONST_BOOL, "TRUE"},
    {T_CONST_BOOL, "FALSE"},
    {T_CONST_BOOL, "BOOL#0"},
    {T_CONST_BOOL, "BOOL#1"},
    {T_BIN_INTEGER, "2", MatchBinary},
    {T_OCTAL_INTEGER, "8", MatchOctal},
    {T_HEX_INTEGER, "1", MatchHex},
    {T_REAL_LITERAL, kDigits, MatchReal},
    {T_TIME, "T", MatchTime},
    {T_DATE_TIME, "D", MatchDateTime},
    {T_UNDER, "_"},
    {T_ASSIGNMENT, ":="},
    {T_OUT_ASSIGNMENT, "=>"},
    {T_COLON, ":"},
    {T_COMMA, ","},
    {T_DOT, "."},
    {T_DOTDOT, ".."},
    {T_EQ, "="},
    {T_NE, "<>"},
    {T_GE, ">="},
    {T_GT, ">"},
    {T_LE, "<="},
    {T_LT, "<"},
    {T_LBRAC, "["},
    {T_LPAREN, "("},
    {T_RBRAC, "]"},
    {T_RPAREN, ")"},
    {T_MINUS, "-"},
    {T_PLUS, "+"},
    {T_SEMICOLON, ";"},
    {T_SLASH, "/"},
    {T_STAR, "*"},
    {T_STARSTAR, "**"},
    {T_LBRACE, "{"},  // never comes out, but ends a run of invalid characters
    {T_RBRACE, "}"},
};

}  // namespace

TLexicParser_ST::TLexicParser_ST(const TDictionary& dictionary) : TCustomLexicParser{dictionary, kTokens} {}

}  // namespace velmora
