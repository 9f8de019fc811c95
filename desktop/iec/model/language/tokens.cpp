#include "desktop/iec/model/language/tokens.h"

#include "desktop/iec/model/editing/editor_defaults.h"
#include "platform/base/sequence.h"

namespace velmora {
namespace {

struct Token {
    TokenCode code;
    std::string_view name;
    std::string_view text;
    bool reserved = false;
};

constexpr bool kReserved = true;

constexpr Token kCommonTokens[] = {
    {T_EMPTY, "T_EMPTY", "EMPTY"},
    {T_INVALID, "T_INVALID", "INVALID_TOKEN"},
    {T_EOF, "T_EOF", "End of File"},
};

constexpr Token kStTokens[] = {
    {T_AND, "T_AND", "AND", kReserved},
    {T_BY, "T_BY", "BY", kReserved},
    {T_CASE, "T_CASE", "CASE", kReserved},
    {T_DIV, "T_DIV", "DIV", kReserved},
    {T_DO, "T_DO", "DO", kReserved},
    {T_ELSE, "T_ELSE", "ELSE", kReserved},
    {T_ELSEIF, "T_ELSEIF", "ELSIF", kReserved},
    {T_END_CASE, "T_END_CASE", "END_CASE", kReserved},
    {T_END_FOR, "T_END_FOR", "END_FOR", kReserved},
    {T_END_IF, "T_END_IF", "END_IF", kReserved},
    {T_END_REPEAT, "T_END_REPEAT", "END_REPEAT", kReserved},
    {T_END_WHILE, "T_END_WHILE", "END_WHILE", kReserved},
    {T_EXIT, "T_EXIT", "EXIT", kReserved},
    {T_FALSE, "T_FALSE", "FALSE"},
    {T_FOR, "T_FOR", "FOR", kReserved},
    {T_IF, "T_IF", "IF", kReserved},
    {T_MOD, "T_MOD", "MOD", kReserved},
    {T_NOT, "T_NOT", "NOT", kReserved},
    {T_OF, "T_OF", "OF", kReserved},
    {T_OR, "T_OR", "OR", kReserved},
    {T_REPEAT, "T_REPEAT", "REPEAT", kReserved},
    {T_RETURN, "T_RETURN", "RETURN", kReserved},
    {T_THEN, "T_THEN", "THEN", kReserved},
    {T_TO, "T_TO", "TO", kReserved},
    {T_TRUE, "T_TRUE", "TRUE"},
    {T_UNTIL, "T_UNTIL", "UNTIL", kReserved},
    {T_WHILE, "T_WHILE", "WHILE", kReserved},
    {T_XOR, "T_XOR", "XOR", kReserved},
    {T_IDENTIFIER, "T_IDENTIFIER", "INDENTIFIER"},
    {T_PROGRAM_NAME, "T_PROGRAM_NAME", "имя программы"_cp},
    {T_CURRENT_UNIT_NAME, "T_CURRENT_UNIT_NAME", "имя текущей ед. исполнения"_cp},
    {T_LIBRARY_NAME, "T_LIBRARY_NAME", "имя библиотеки"_cp},
    {T_EMBEDDED, "T_EMBEDDED", "EMBEDDED", kReserved},
    {T_NIL, "T_NIL", "NIL"},
    {T_UNDER, "T_UNDER", "_"},
    {T_INTEGER, "T_INTEGER", "INTEGER"},
    {T_BIN_INTEGER, "T_BIN_INTEGER", "INTEGER (BIN)"},
    {T_OCTAL_INTEGER, "T_OCTAL_INTEGER", "INTEGER (OCTAL)"},
    {T_HEX_INTEGER, "T_HEX_INTEGER", "INTEGER (HEX)"},
    {T_REAL_LITERAL, "T_REAL_LITERAL", "REAL"},
    {T_TIME, "T_TIME", "TIME"},
    {T_TIME_OF_DAY, "T_TIME_OF_DAY", "TIME_OF_DAY"},
    {T_DATE, "T_DATE", "DATE"},
    {T_DATE_TIME, "T_DATE_TIME", "DATE_AND_TIME"},
    {T_ASSIGNMENT, "T_ASSIGNMENT", ":="},
    {T_OUT_ASSIGNMENT, "T_OUT_ASSIGNMENT", "=>"},
    {T_COLON, "T_COLON", ":"},
    {T_COMMA, "T_COMMA", ","},
    {T_DOT, "T_DOT", "."},
    {T_DOTDOT, "T_DOTDOT", ".."},
    {T_EQ, "T_EQ", "="},
    {T_NE, "T_NE", "<>"},
    {T_GE, "T_GE", ">="},
    {T_GT, "T_GT", ">"},
    {T_LE, "T_LE", "<="},
    {T_LT, "T_LT", "<"},
    {T_LBRAC, "T_LBRAC", "["},
    {T_LPAREN, "T_LPAREN", "("},
    {T_RBRAC, "T_RBRAC", "]"},
    {T_RPAREN, "T_RPAREN", ")"},
    {T_MINUS, "T_MINUS", "-"},
    {T_PLUS, "T_PLUS", "+"},
    {T_SEMICOLON, "T_SEMICOLON", ";"},
    {T_SLASH, "T_SLASH", "/"},
    {T_STAR, "T_STAR", "*"},
    {T_STARSTAR, "T_STARSTAR", "**"},
    {T_LBRACE, "T_LBRACE", "{"},
    {T_RBRACE, "T_RBRACE", "}"},
    {T_PROGRAM, "T_PROGRAM", "PROGRAM", kReserved},
    {T_END_PROGRAM, "T_END_PROGRAM", "END_PROGRAM", kReserved},
    {T_FUNCTION, "T_FUNCTION", "FUNCTION", kReserved},
    {T_END_FUNCTION, "T_END_FUNCTION", "END_FUNCTION", kReserved},
    {T_PROCEDURE, "T_PROCEDURE", "FUNCTION_BLOCK", kReserved},
    {T_END_PROCEDURE, "T_END_PROCEDURE", "END_FUNCTION_BLOCK", kReserved},
    {T_USR_FUNCTION, "T_USR_FUNCTION", "пользовательская функция"_cp},
    {T_USR_PROCEDURE, "T_USR_PROCEDURE", "пользовательский блок"_cp},
    {T_STD_FUNCTION, "T_STD_FUNCTION", "функция из стандарта"_cp},
    {T_STD_PROCEDURE, "T_STD_PROCEDURE", "блок из стандарта"_cp},
    {T_VEL_LIB_FUNCTION, "T_VEL_LIB_FUNCTION", "функция из библиотеки Велмора-САУ"_cp},
    {T_VEL_LIB_PROCEDURE, "T_VEL_LIB_PROCEDURE", "блок из библиотеки Велмора-САУ"_cp},
    {T_EXT_LIB_FUNCTION, "T_EXT_LIB_FUNCTION", "функция из внешней библиотеки"_cp},
    {T_EXT_LIB_PROCEDURE, "T_EXT_LIB_PROCEDURE", "блок из внешней библиотеки"_cp},
    {T_IN_VAR, "T_IN_VAR", "входная переменная"_cp},
    {T_OUT_VAR, "T_OUT_VAR", "выходная переменная"_cp},
    {T_LOCAL_VAR, "T_LOCAL_VAR", "локальная переменная"_cp},
    {T_EMBEDDED_VAR, "T_EMBEDDED_VAR", "встроенная переменная"_cp},
    {T_GLOBAL_VAR, "T_GLOBAL_VAR", "глобальная переменная"_cp},
    {T_LOCAL_CONST, "T_LOCAL_CONST", "локальная константа"_cp},
    {T_GLOBAL_CONST, "T_GLOBAL_CONST", "глобальная константа"_cp},
    {T_EMBEDDED_CONST, "T_EMBEDDED_CONST", "встроенная константа"_cp},
    {T_CONST_BOOL, "T_CONST_BOOL", "BOOL_CONST"},
    {T_CONST_UINT, "T_CONST_UINT", "UINT_CONST"},
    {T_CONST_INT, "T_CONST_INT", "INT_CONST"},
    {T_CONST_REAL, "T_CONST_REAL", "REAL_CONST"},
    {T_U_MINUS, "T_U_MINUS", "унарный минус"_cp},
    {T_U_PLUS, "T_U_PLUS", "унарный плюс"_cp},
    {T_FIELD, "T_FIELD", "поле структуры"_cp},
    {T_ENUM_ELEMENT, "T_ENUM_ELEMENT", "элемент перечисления"_cp},
    {T_IN_PARAM_NAME, "T_IN_PARAM_NAME", "имя входного параметра"_cp},
    {T_IN_OUT_PARAM_NAME, "T_IN_OUT_PARAM_NAME", "имя входного-выходного параметра"_cp},
    {T_OUT_PARAM_NAME, "T_OUT_PARAM_NAME", "имя выходного параметра"_cp},
    {T_TUBE, "T_TUBE", "|"},
    {T_COMMENT_LINE, "T_COMMENT_LINE", "//"},
    {T_COMMENT_BEGIN, "T_COMMENT_BEGIN", "(*"},
    {T_COMMENT_END, "T_COMMENT_END", "*)"},
    {T_STRING, "T_STRING", "STRING"},
    {T_END_OF_FILE, "T_EOF", "END OF FILE"},
    {T_SIGNED_INTEGER, "T_SIGNED_INTEGER", "SIGNED_INTEGER"},
};

struct ColorRange {
    TokenCode first;
    TokenCode last;
    TColor TStColors::*color;
};

constexpr ColorRange kTokenColors[] = {
    {T_AND, T_XOR, &TStColors::keyword},
    {T_PROGRAM, T_END_PROCEDURE, &TStColors::keyword},
    {T_INTEGER, T_INTEGER, &TStColors::integer},
    {T_CONST_INT, T_CONST_INT, &TStColors::integer},
    {T_SIGNED_INTEGER, T_SIGNED_INTEGER, &TStColors::integer},
    {T_BIN_INTEGER, T_HEX_INTEGER, &TStColors::unsignedInteger},
    {T_CONST_UINT, T_CONST_UINT, &TStColors::unsignedInteger},
    {T_REAL_LITERAL, T_REAL_LITERAL, &TStColors::real},
    {T_CONST_REAL, T_CONST_REAL, &TStColors::real},
    {T_TIME, T_DATE_TIME, &TStColors::time},
    {T_ASSIGNMENT, T_STARSTAR, &TStColors::symbol},
    {T_U_MINUS, T_U_PLUS, &TStColors::symbol},
    {T_CONST_BOOL, T_CONST_BOOL, &TStColors::boolean},
    {T_STRING, T_STRING, &TStColors::string},
};

void AddTokens(TDictionary& dictionary, std::span<const Token> tokens) {
    for (const Token& token : tokens) {
        dictionary.AddToken(token.code, token.name);
        dictionary.AddTokenText(token.code, token.text);
        if (token.reserved) dictionary.AddReservedWord(token.code, token.text);
    }
}

TDictionary InitTokenDictionary() {
    TDictionary dictionary;
    AddTokens(dictionary, kStTokens);
    return dictionary;
}

}  // namespace

void TTokenTexts::Add(int code, std::string_view text) {
    if (const int index = IndexOfElement(codes_, code); index >= 0) {
        texts_.Delete(index);
        codes_.erase(codes_.begin() + index);
    }
    texts_.Add(text);
    codes_.push_back(code);
}

std::optional<int> TTokenTexts::CodeOf(std::string_view text) const {
    const int index = texts_.IndexOf(text);
    return index < 0 ? std::nullopt : std::optional{codes_[index]};
}

std::optional<std::string> TTokenTexts::TextOf(int code) const {
    const int index = IndexOfElement(codes_, code);
    return index < 0 ? std::nullopt : std::optional{texts_[index]};
}

TDictionary::TDictionary() {
    AddTokens(*this, kCommonTokens);
}

std::string TDictionary::TokenDisplayText(int code) const {
    return GetTokenText(code).value_or(GetTokenName(code).value_or("?"));
}

const TDictionary& GetDictionary() {
    static const TDictionary dictionary = InitTokenDictionary();
    return dictionary;
}

TColor GetTokenColor(int code) {
    for (const ColorRange& range : kTokenColors) {
        if (code >= range.first && code <= range.last) return StColors().*range.color;
    }
    return clWindowText;
}

}  // namespace velmora
