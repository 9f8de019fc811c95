#include "platform/components/text/parser.h"

#include <algorithm>
#include <charconv>

#include "platform/base/number_text.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr char kQuote = '\'';
constexpr char kEndOfText = '\0';

bool IsHexDigit(char c) {
    return IsAsciiDigit(c) || (ToUpperAscii(c) >= 'A' && ToUpperAscii(c) <= 'F');
}

bool StartsIdentifier(char c) {
    return IsAsciiLetter(c) || c == '_';
}

std::optional<TValueKind> KindOfSuffix(char letter) {
    switch (ToUpperAscii(letter)) {
        case 'S': return TValueKind::Single;
        case 'C': return TValueKind::Currency;
        case 'D': return TValueKind::Date;
        default: return std::nullopt;
    }
}

// Collects a string, which turns wide at its first character code of 128 or more.
class StringCollector {
public:
    void Append(std::string_view run) {
        if (node_.kind == TValueKind::WideString) {
            node_.wide += ToUtf16(run);
        } else {
            node_.text += run;
        }
    }

    void AppendCode(char16_t code) {
        if (code < cp1251::kFirstNonAscii) return Append(std::string(1, static_cast<char>(code)));
        if (node_.kind != TValueKind::WideString) node_ = {.kind = TValueKind::WideString, .wide = ToUtf16(node_.text)};
        node_.wide += code;
    }

    TValueNode Finish() {
        if (node_.kind == TValueKind::WideString) node_.text = FromUtf16(node_.wide);
        return std::move(node_);
    }

private:
    TValueNode node_{.kind = TValueKind::String};
};

class Parser {
public:
    Parser(std::string_view text, std::size_t offset) : text_{text}, at_{std::min(offset, text.size())} {}

    std::size_t Offset() const { return at_; }

    TObjectNode Object(int depth) {
        CheckDepth(depth);
        TObjectNode node = Header();
        {
            TNodeScratch<TPropertyNode> properties;
            while (!AtPropertiesEnd()) Property(properties.List().emplace_back(), depth);
            node.properties = properties.Take();
        }
        while (!AcceptKeyword("end")) node.children.push_back(Object(depth + 1));
        return node;
    }

private:
    TObjectNode Header() {
        TObjectNode node;
        if (AcceptKeyword("inherited")) {
            node.keyword = TObjectKeyword::Inherited;
        } else if (AcceptKeyword("inline")) {
            node.keyword = TObjectKeyword::Inline;
        } else if (!AcceptKeyword("object")) {
            Fail("'OBJECT' expected");
        }
        node.className = Identifier();
        if (Accept(':')) node.name = std::exchange(node.className, Identifier());
        node.position = Position();
        return node;
    }

    std::optional<int> Position() {
        if (!Accept('[')) return std::nullopt;
        const TValueNode number = Number();
        const auto position = number.kind == TValueKind::Integer ? TryStrToInt(number.text) : std::nullopt;
        if (!position) Fail("Number expected");
        Expect(']');
        return position;
    }

    void Property(TPropertyNode& property, int depth) {
        property.name = DottedIdentifier();
        Expect('=');
        property.value = Value(depth);
    }

    TValueNode Value(int depth) {
        CheckDepth(depth);
        if (Accept('[')) return Set();
        if (Accept('(')) return List(depth + 1);
        if (Accept('<')) return Collection(depth + 1);
        if (Accept('{')) return Binary();
        return SimpleValue();
    }

    TValueNode SimpleValue() {
        const char first = NextToken();
        if (StartsIdentifier(first)) return {.kind = TValueKind::Identifier, .text = DottedIdentifier()};
        if (first == kQuote || first == '#') return String();
        if (IsAsciiDigit(first) || first == '-' || first == '$') return Number();
        Fail("Invalid property value");
    }

    TValueNode Set() {
        TNodeScratch<TValueNode> elements;
        while (!Accept(']')) {
            if (!elements.List().empty()) Expect(',');
            elements.List().push_back(SimpleValue());
        }
        return {.kind = TValueKind::Set, .elements = elements.Take()};
    }

    TValueNode List(int depth) {
        TNodeScratch<TValueNode> elements;
        while (!Accept(')')) elements.List().push_back(Value(depth));
        return {.kind = TValueKind::List, .elements = elements.Take()};
    }

    TValueNode Collection(int depth) {
        TValueNode collection{.kind = TValueKind::Collection};
        while (!Accept('>')) {
            if (!AcceptKeyword("item")) Fail("'ITEM' expected");
            TItemNode item{.order = Position()};
            TNodeScratch<TPropertyNode> properties;
            while (!AcceptKeyword("end")) Property(properties.List().emplace_back(), depth);
            item.properties = properties.Take();
            collection.items.push_back(std::move(item));
        }
        return collection;
    }

    TValueNode Binary() {
        TValueNode binary{.kind = TValueKind::Binary};
        while (!Accept('}')) {
            if (!IsHexDigit(Peek()) || !IsHexDigit(Peek(1))) Fail("Invalid binary value");
            std::uint8_t byte = 0;
            std::from_chars(&text_[at_], &text_[at_] + 2, byte, 16);
            binary.text += static_cast<char>(byte);
            at_ += 2;
        }
        return binary;
    }

    TValueNode Number() {
        NextToken();
        const std::size_t start = at_;
        const auto digits = [&] { return std::string{text_.substr(start, at_ - start)}; };
        if (AcceptAdjacent("$")) {
            RequireRun(IsHexDigit, "Number expected");
            return {.kind = TValueKind::Integer, .text = digits()};
        }
        AcceptAdjacent("-");
        RequireRun(IsAsciiDigit, "Number expected");
        const TValueKind kind = SkipRealTail() ? TValueKind::Real : TValueKind::Integer;
        const auto suffixKind = KindOfSuffix(Peek());
        TValueNode number{.kind = suffixKind.value_or(kind), .text = digits()};
        if (suffixKind) ++at_;
        return number;
    }

    // Tells whether there was a fraction or an exponent.
    bool SkipRealTail() {
        const bool fraction = AcceptAdjacent(".");
        Run(IsAsciiDigit);
        if (!AcceptAdjacent("Ee")) return fraction;
        AcceptAdjacent("+-");
        RequireRun(IsAsciiDigit, "Number expected");
        return true;
    }

    TValueNode String() {
        StringCollector string;
        do {
            if (NextToken() != kQuote && Peek() != '#') Fail("String expected");
            while (Peek() == kQuote || Peek() == '#') {
                if (text_[at_++] == '#') {
                    string.AppendCode(CharacterCode());
                } else {
                    QuotedRun(string);
                }
            }
        } while (Accept('+'));
        return string.Finish();
    }

    void QuotedRun(StringCollector& string) {
        string.Append(Run([](char c) { return c != kQuote && c != '\r' && c != '\n'; }));
        if (!AcceptAdjacent("'")) Fail("Invalid string constant");
        if (Peek() == kQuote) string.Append("'");  // doubled: this one also opens the next run
    }

    char16_t CharacterCode() {
        const std::string_view digits = Run(IsAsciiDigit);
        std::uint16_t code = 0;
        if (std::from_chars(digits.begin(), digits.end(), code).ec != std::errc{}) Fail("Invalid string constant");
        return code;
    }

    std::string Identifier() {
        if (!StartsIdentifier(NextToken())) Fail("Identifier expected");
        return std::string{Run(IsIdentChar)};
    }

    // Taken as one run where no blank stands beside a dot, as written.
    std::string DottedIdentifier() {
        if (!StartsIdentifier(NextToken())) Fail("Identifier expected");
        const std::size_t start = at_;
        Run(IsIdentChar);
        while (Peek() == '.' && StartsIdentifier(Peek(1))) {
            ++at_;
            Run(IsIdentChar);
        }
        std::string name{text_.substr(start, at_ - start)};
        while (Accept('.')) name.append(1, '.').append(Identifier());
        return name;
    }

    bool AtObject() { return AtKeyword("object") || AtKeyword("inherited") || AtKeyword("inline"); }

    // The end of an object's properties: its "end" or its first child.
    bool AtPropertiesEnd() {
        const char first = ToLowerAscii(NextToken());
        return (first == 'e' || first == 'o' || first == 'i') && (AtKeyword("end") || AtObject());
    }

    // A property may be named like a keyword: then "=" or "." follows.
    bool AtKeyword(std::string_view keyword) {
        if (ToLowerAscii(NextToken()) != keyword.front()) return false;
        const std::size_t start = at_;
        const bool keywordHere = EqualsNoCaseAscii(Run(IsIdentChar), keyword) && !Accept('=') && !Accept('.');
        at_ = start;
        return keywordHere;
    }

    bool AcceptKeyword(std::string_view keyword) {
        if (!AtKeyword(keyword)) return false;
        at_ += keyword.size();
        return true;
    }

    bool Accept(char symbol) {
        if (NextToken() != symbol) return false;
        ++at_;
        return true;
    }

    void Expect(char symbol) {
        if (!Accept(symbol)) Fail(QuotedStr({&symbol, 1}) + " expected");
    }

    bool AcceptAdjacent(std::string_view anyOf) {
        if (std::ranges::find(anyOf, Peek()) == anyOf.end()) return false;
        ++at_;
        return true;
    }

    // Skips blanks and gives the first character after them.
    char NextToken() {
        Run([](char c) { return c != kEndOfText && IsBlankChar(c); });
        return Peek();
    }

    char Peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : kEndOfText; }

    template <class Predicate>
    std::string_view Run(Predicate belongs) {
        const std::size_t start = at_;
        while (at_ < text_.size() && belongs(text_[at_])) ++at_;
        return text_.substr(start, at_ - start);
    }

    void RequireRun(bool (*belongs)(char), const char* message) {
        if (Run(belongs).empty()) Fail(message);
    }

    void CheckDepth(int depth) const {
        if (depth > kMaxTextNesting) Fail("Nesting too deep");
    }

    [[noreturn]] void Fail(const std::string& message) const {
        throw EParserError{message, 1 + static_cast<int>(std::ranges::count(text_.substr(0, at_), '\n'))};
    }

    std::string_view text_;
    std::size_t at_;
};

}  // namespace

TObjectNode ParseObjectText(std::string_view text) {
    std::size_t offset = 0;
    return ParseObjectText(text, offset);
}

TObjectNode ParseObjectText(std::string_view text, std::size_t& offset) {
    Parser parser{text, offset};
    TObjectNode node = parser.Object(0);
    offset = parser.Offset();
    return node;
}

}  // namespace velmora
