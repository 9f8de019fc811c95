#include "platform/components/text/parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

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

// Which characters may stand in an identifier, by code: one load where the test would take three ranges.
constexpr auto kIdentChars = [] {
    std::array<bool, 256> chars{};
    for (int code = 0; code < 256; ++code) chars[static_cast<std::size_t>(code)] = IsIdentChar(static_cast<char>(code));
    return chars;
}();

// Character classes as types of their own, so that each scan has its test inlined.
constexpr auto kDigit = [](char c) { return IsAsciiDigit(c); };
constexpr auto kHexDigit = [](char c) { return IsHexDigit(c); };
constexpr auto kIdentChar = [](char c) { return kIdentChars[static_cast<unsigned char>(c)]; };

std::optional<TValueKind> KindOfSuffix(char letter) {
    switch (ToUpperAscii(letter)) {
        case 'S': return TValueKind::Single;
        case 'C': return TValueKind::Currency;
        case 'D': return TValueKind::Date;
        default: return std::nullopt;
    }
}

// Collects a string into its node, which turns wide at its first character code of 128 or more.
class StringCollector {
public:
    explicit StringCollector(TValueNode& node) : node_{node} { node_.kind = TValueKind::String; }

    void Append(std::string_view run) {
        if (node_.kind == TValueKind::WideString) {
            node_.wide += ToUtf16(run);
        } else {
            node_.text += run;
        }
    }

    void AppendCode(char16_t code) {
        if (code < cp1251::kFirstNonAscii) return Append(std::string(1, static_cast<char>(code)));
        if (node_.kind != TValueKind::WideString) {
            node_.kind = TValueKind::WideString;
            node_.wide = ToUtf16(node_.text);
            node_.text.clear();
        }
        node_.wide += code;
    }

    void Finish() {
        if (node_.kind == TValueKind::WideString) node_.text = FromUtf16(node_.wide);
    }

private:
    TValueNode& node_;
};

enum class TKeyword { None, End, Object, Inherited, Inline, Item };

constexpr std::pair<std::string_view, TKeyword> kKeywords[] = {
    {"end", TKeyword::End},       {"object", TKeyword::Object}, {"inherited", TKeyword::Inherited},
    {"inline", TKeyword::Inline}, {"item", TKeyword::Item},
};

constexpr bool StartsKeyword(char lower) {
    return std::ranges::any_of(kKeywords, [lower](const auto& entry) { return entry.first.front() == lower; });
}

TKeyword KeywordOf(std::string_view word) {
    for (const auto& [text, keyword] : kKeywords) {
        if (word.size() == text.size() && EqualsNoCaseAscii(word, text)) return keyword;
    }
    return TKeyword::None;
}

std::string_view KeywordText(TKeyword keyword) {
    return std::ranges::find(kKeywords, keyword, &std::pair<std::string_view, TKeyword>::second)->first;
}

// Every node is parsed where it will stay: a value moved into its place costs as much as reading it.
class Parser {
public:
    Parser(std::string_view text, std::size_t offset) : text_{text}, at_{std::min(offset, text.size())} {}

    std::size_t Offset() const { return at_; }

    void Root(TObjectNode& node) { Object(node, KeywordAhead(), 0); }

private:
    // The keyword that opens the object has been looked at already: each word is told apart once.
    void Object(TObjectNode& node, TKeyword opening, int depth) {
        CheckDepth(depth);
        Header(node, opening);
        TKeyword next = KeywordAhead();
        {
            TNodeScratch<TPropertyNode> properties;
            while (!EndsProperties(next)) {
                Property(properties.List().emplace_back(), depth);
                next = KeywordAhead();
            }
            node.properties = properties.Take();
        }
        while (next != TKeyword::End) {
            Object(node.children.emplace_back(), next, depth + 1);
            next = KeywordAhead();
        }
        SkipKeyword(TKeyword::End);
    }

    void Header(TObjectNode& node, TKeyword opening) {
        if (opening == TKeyword::Inherited) {
            node.keyword = TObjectKeyword::Inherited;
        } else if (opening == TKeyword::Inline) {
            node.keyword = TObjectKeyword::Inline;
        } else if (opening != TKeyword::Object) {
            Fail("'OBJECT' expected");
        }
        SkipKeyword(opening);
        Identifier(node.className);
        if (Accept(':')) {
            node.name = std::move(node.className);
            Identifier(node.className);
        }
        node.position = Position();
    }

    std::optional<int> Position() {
        if (!Accept('[')) return std::nullopt;
        TValueNode number;
        Number(number);
        const auto position = number.kind == TValueKind::Integer ? TryStrToInt(number.text) : std::nullopt;
        if (!position) Fail("Number expected");
        Expect(']');
        return position;
    }

    void Property(TPropertyNode& property, int depth) {
        DottedIdentifier(property.name);
        Expect('=');
        Value(property.value, depth);
    }

    void Value(TValueNode& value, int depth) {
        CheckDepth(depth);
        switch (NextToken()) {
            case '[': ++at_; return Set(value);
            case '(': ++at_; return List(value, depth + 1);
            case '<': ++at_; return Collection(value, depth + 1);
            case '{': ++at_; return Binary(value);
            default: return SimpleValue(value);
        }
    }

    void SimpleValue(TValueNode& value) {
        const char first = NextToken();
        if (StartsIdentifier(first)) {
            value.kind = TValueKind::Identifier;
            return DottedIdentifier(value.text);
        }
        if (first == kQuote || first == '#') return String(value);
        if (IsAsciiDigit(first) || first == '-' || first == '$') return Number(value);
        Fail("Invalid property value");
    }

    void Set(TValueNode& set) {
        TNodeScratch<TValueNode> elements;
        while (!Accept(']')) {
            if (!elements.List().empty()) Expect(',');
            SimpleValue(elements.List().emplace_back());
        }
        set.kind = TValueKind::Set;
        set.elements = elements.Take();
    }

    void List(TValueNode& list, int depth) {
        TNodeScratch<TValueNode> elements;
        while (!Accept(')')) Value(elements.List().emplace_back(), depth);
        list.kind = TValueKind::List;
        list.elements = elements.Take();
    }

    void Collection(TValueNode& collection, int depth) {
        collection.kind = TValueKind::Collection;
        while (!Accept('>')) {
            if (!AcceptKeyword(TKeyword::Item)) Fail("'ITEM' expected");
            TItemNode& item = collection.items.emplace_back();
            item.order = Position();
            TNodeScratch<TPropertyNode> properties;
            while (!AcceptKeyword(TKeyword::End)) Property(properties.List().emplace_back(), depth);
            item.properties = properties.Take();
        }
    }

    void Binary(TValueNode& binary) {
        binary.kind = TValueKind::Binary;
        while (!Accept('}')) {
            if (!IsHexDigit(Peek()) || !IsHexDigit(Peek(1))) Fail("Invalid binary value");
            std::uint8_t byte = 0;
            std::from_chars(&text_[at_], &text_[at_] + 2, byte, 16);
            binary.text += static_cast<char>(byte);
            at_ += 2;
        }
    }

    void Number(TValueNode& number) {
        NextToken();
        const std::size_t start = at_;
        if (AcceptAdjacent("$")) {
            RequireRun(kHexDigit, "Number expected");
            number.kind = TValueKind::Integer;
            Fill(number.text, start);
            return;
        }
        AcceptAdjacent("-");
        RequireRun(kDigit, "Number expected");
        const TValueKind kind = SkipRealTail() ? TValueKind::Real : TValueKind::Integer;
        const auto suffixKind = KindOfSuffix(Peek());
        number.kind = suffixKind.value_or(kind);
        Fill(number.text, start);
        if (suffixKind) ++at_;
    }

    // Tells whether there was a fraction or an exponent.
    bool SkipRealTail() {
        const bool fraction = AcceptAdjacent(".");
        Run(kDigit);
        if (!AcceptAdjacent("Ee")) return fraction;
        AcceptAdjacent("+-");
        RequireRun(kDigit, "Number expected");
        return true;
    }

    void String(TValueNode& node) {
        StringCollector string{node};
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
        string.Finish();
    }

    void QuotedRun(StringCollector& string) {
        string.Append(Run([](char c) { return c != kQuote && c != '\r' && c != '\n'; }));
        if (!AcceptAdjacent("'")) Fail("Invalid string constant");
        if (Peek() == kQuote) string.Append("'");  // doubled: this one also opens the next run
    }

    char16_t CharacterCode() {
        const std::string_view digits = Run(kDigit);
        std::uint16_t code = 0;
        if (std::from_chars(digits.begin(), digits.end(), code).ec != std::errc{}) Fail("Invalid string constant");
        return code;
    }

    void Identifier(std::string& name) {
        if (!StartsIdentifier(NextToken())) Fail("Identifier expected");
        Fill(name, Run(kIdentChar));
    }

    // Taken as one run where no blank stands beside a dot, as written.
    void DottedIdentifier(std::string& name) {
        if (!StartsIdentifier(NextToken())) Fail("Identifier expected");
        const std::size_t start = at_;
        Run(kIdentChar);
        while (Peek() == '.' && StartsIdentifier(Peek(1))) {
            ++at_;
            Run(kIdentChar);
        }
        Fill(name, start);
        std::string part;
        while (Accept('.')) {
            Identifier(part);
            name.append(1, '.').append(part);
        }
    }

    // The end of an object's properties: its "end" or its first child.
    static bool EndsProperties(TKeyword keyword) { return keyword != TKeyword::None && keyword != TKeyword::Item; }

    // The keyword that the next word is. A property may be named like one: then "=" or "." follows.
    TKeyword KeywordAhead() {
        if (!StartsKeyword(ToLowerAscii(NextToken()))) return TKeyword::None;
        const std::size_t start = at_;
        TKeyword keyword = KeywordOf(Run(kIdentChar));
        if (keyword != TKeyword::None && (Accept('=') || Accept('.'))) keyword = TKeyword::None;
        at_ = start;
        return keyword;
    }

    bool AcceptKeyword(TKeyword keyword) {
        if (KeywordAhead() != keyword) return false;
        SkipKeyword(keyword);
        return true;
    }

    // Steps over the keyword that KeywordAhead has found.
    void SkipKeyword(TKeyword keyword) { at_ += KeywordText(keyword).size(); }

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

    // Through pointers: the view's checked subscript would cost more than the test of each character.
    template <class Predicate>
    std::string_view Run(Predicate belongs) {
        const char* const start = text_.data() + at_;
        const char* const end = text_.data() + text_.size();
        const char* past = start;
        while (past != end && belongs(*past)) ++past;
        at_ += static_cast<std::size_t>(past - start);
        return {start, static_cast<std::size_t>(past - start)};
    }

    // A node's text is still empty here, and appending to it skips the checks that a replacement makes.
    static void Fill(std::string& target, std::string_view text) {
        target.clear();
        target.append(text);
    }
    // From `start` to the current place.
    void Fill(std::string& target, std::size_t start) const { Fill(target, {text_.data() + start, at_ - start}); }

    template <class Predicate>
    void RequireRun(Predicate belongs, const char* message) {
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
    TObjectNode node;
    parser.Root(node);
    offset = parser.Offset();
    return node;
}

}  // namespace velmora
