#include "platform/components/text/parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/base/number_text.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr char kQuote = '\'';
constexpr char kEndOfText = '\0';

constexpr std::optional<TValueKind> KindOfSuffix(char letter) {
    switch (ToUpperAscii(letter)) {
        case 'S': return TValueKind::Single;
        case 'C': return TValueKind::Currency;
        case 'D': return TValueKind::Date;
        default: return std::nullopt;
    }
}

// What each character may be, by code: one load where a test would take several ranges.
enum TCharClass : std::uint8_t {
    kBlank = 1,  // skipped between tokens; a zero byte ends a text as its end does
    kIdentStart = 2,
    kIdent = 4,
    kDigit = 8,
    kHexDigit = 16,
    kStringRun = 32,   // stands inside quotes as it is
    kNumberTail = 64,  // may go on a number after its digits: a fraction, an exponent or a suffix
};

constexpr auto kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        std::uint8_t bits = 0;
        if (c != kEndOfText && IsBlankChar(c)) bits |= kBlank;
        if (IsAsciiLetter(c) || c == '_') bits |= kIdentStart;
        if (IsIdentChar(c)) bits |= kIdent;
        if (IsAsciiDigit(c)) bits |= kDigit;
        if (IsAsciiDigit(c) || (ToUpperAscii(c) >= 'A' && ToUpperAscii(c) <= 'F')) bits |= kHexDigit;
        if (c != kQuote && c != '\r' && c != '\n') bits |= kStringRun;
        if (c == '.' || ToUpperAscii(c) == 'E' || KindOfSuffix(c)) bits |= kNumberTail;
        classes[static_cast<std::size_t>(code)] = bits;
    }
    return classes;
}();

constexpr bool Is(char c, TCharClass charClass) {
    return (kClasses[static_cast<unsigned char>(c)] & charClass) != 0;
}

// Collects a string into its node, which turns wide at its first character code of 128 or more.
class StringCollector {
public:
    explicit StringCollector(TValueNode& node) : node_{node} { node_.kind = TValueKind::String; }

    void Append(std::string_view run) {
        if (node_.kind == TValueKind::WideString) {
            node_.wide += ToUtf16(run);
        } else {
            node_.text.append(run);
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
        if (node_.kind == TValueKind::WideString) node_.text = FromUtf16(std::u16string_view{node_.wide});
    }

private:
    TValueNode& node_;
};

enum class TKeyword { None, End, Object, Inherited, Inline, Item };

// Told by length first, then without case.
TKeyword KeywordOf(std::string_view word) {
    switch (word.size()) {
        case 3: return EqualsNoCaseAscii(word, "end") ? TKeyword::End : TKeyword::None;
        case 4: return EqualsNoCaseAscii(word, "item") ? TKeyword::Item : TKeyword::None;
        case 6:
            if (EqualsNoCaseAscii(word, "object")) return TKeyword::Object;
            return EqualsNoCaseAscii(word, "inline") ? TKeyword::Inline : TKeyword::None;
        case 9: return EqualsNoCaseAscii(word, "inherited") ? TKeyword::Inherited : TKeyword::None;
        default: return TKeyword::None;
    }
}

// How many nodes the next list will hold: as many as the longer of the last two held, and a few at least, as
// neighbours in a text are mostly alike and short lists of two lengths alternate. Each node is then made where it
// stays, where a list grown from nothing moves them several times. A guess far too large gives its room back. A
// thread's next text starts from the guesses its last one ended with: the records of an undo step, each a text of its
// own, are alike too. Properties and the elements of values are guessed apart.
template <class Node>
class TCountGuess {
public:
    TCountGuess() : counts_{last} {}
    ~TCountGuess() { last = counts_; }
    TCountGuess(const TCountGuess&) = delete;
    TCountGuess& operator=(const TCountGuess&) = delete;

    void Reserve(TTreeList<Node>& list) const { list.reserve(std::max({counts_[0], counts_[1], kLeast})); }
    void Settle(TTreeList<Node>& list) {
        counts_ = {list.size(), counts_[0]};
        if (list.capacity() > 2 * list.size() + kLeast) list.shrink_to_fit();
    }

private:
    static constexpr std::size_t kLeast = 8;
    static inline thread_local std::array<std::size_t, 2> last{};
    std::array<std::size_t, 2> counts_;
};

// Every node is parsed where it will stay: a value moved into its place costs as much as reading it. The place in the
// text is a pointer, as every scan steps through characters.
class Parser {
public:
    Parser(std::string_view text, std::size_t offset)
        : begin_{text.data()}, end_{text.data() + text.size()}, at_{begin_ + std::min(offset, text.size())} {}

    std::size_t Offset() const { return static_cast<std::size_t>(at_ - begin_); }

    void Root(TObjectNode& node) {
        const std::string_view word = WordAhead();
        Object(node, KeywordAhead(word), 0);
    }

    // The root's header and properties; the place stays before its first child or its end.
    void RootHead(TObjectNode& node) {
        std::string_view word = WordAhead();
        Head(node, KeywordAhead(word), 0, word);
    }

    // The root's next child, or false once its end is passed.
    bool RootChild(TObjectNode& child) {
        const std::string_view word = WordAhead();
        const TKeyword next = KeywordAhead(word);
        if (next == TKeyword::End) {
            at_ += word.size();
            return false;
        }
        Object(child, next, 1);
        return true;
    }

private:
    // The keyword that opens the object has been told apart already: each word is scanned once.
    void Object(TObjectNode& node, TKeyword opening, int depth) {
        std::string_view word;
        TKeyword next = Head(node, opening, depth, word);
        while (next != TKeyword::End) {
            Object(node.children.emplace_back(), next, depth + 1);
            word = WordAhead();
            next = KeywordAhead(word);
        }
        at_ += word.size();
    }

    // The header and the properties. Gives the keyword of the word after them, which `word` is left as.
    TKeyword Head(TObjectNode& node, TKeyword opening, int depth, std::string_view& word) {
        CheckDepth(depth);
        Header(node, opening);
        word = WordAhead();
        TKeyword next = KeywordAhead(word);
        propertyCount_.Reserve(node.properties);
        while (!EndsProperties(next)) {
            Property(node.properties.emplace_back(), word, depth);
            word = WordAhead();
            next = KeywordAhead(word);
        }
        propertyCount_.Settle(node.properties);
        return next;
    }

    void Header(TObjectNode& node, TKeyword opening) {
        if (opening == TKeyword::Inherited) {
            node.keyword = TObjectKeyword::Inherited;
        } else if (opening == TKeyword::Inline) {
            node.keyword = TObjectKeyword::Inline;
        } else if (opening != TKeyword::Object) {
            Fail("'OBJECT' expected");
        }
        Run<kIdent>();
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

    // `word` is the first part of its name, scanned already, where the property starts with one.
    void Property(TPropertyNode& property, std::string_view word, int depth) {
        DottedIdentifier(property.name, word);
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

    // Starts at the next token.
    void SimpleValue(TValueNode& value) {
        const char first = NextToken();
        if (Is(first, kIdentStart)) {
            value.kind = TValueKind::Identifier;
            return DottedIdentifier(value.text, {});
        }
        if (first == kQuote || first == '#') return String(value);
        if (Is(first, kDigit) || first == '-' || first == '$') return Number(value);
        Fail("Invalid property value");
    }

    void Set(TValueNode& set) {
        set.kind = TValueKind::Set;
        elementCount_.Reserve(set.elements);
        while (!Accept(']')) {
            if (!set.elements.empty()) Expect(',');
            SimpleValue(set.elements.emplace_back());
        }
        elementCount_.Settle(set.elements);
    }

    void List(TValueNode& list, int depth) {
        list.kind = TValueKind::List;
        elementCount_.Reserve(list.elements);
        while (!Accept(')')) Value(list.elements.emplace_back(), depth);
        elementCount_.Settle(list.elements);
    }

    void Collection(TValueNode& collection, int depth) {
        collection.kind = TValueKind::Collection;
        while (!Accept('>')) {
            if (!AcceptKeyword(TKeyword::Item)) Fail("'ITEM' expected");
            TItemNode& item = collection.items.emplace_back();
            item.order = Position();
            propertyCount_.Reserve(item.properties);
            for (;;) {
                const std::string_view word = WordAhead();
                if (KeywordAhead(word) == TKeyword::End) {
                    at_ += word.size();
                    break;
                }
                Property(item.properties.emplace_back(), word, depth);
            }
            propertyCount_.Settle(item.properties);
        }
    }

    void Binary(TValueNode& binary) {
        binary.kind = TValueKind::Binary;
        while (!Accept('}')) {
            if (!Is(Peek(), kHexDigit) || !Is(Peek(1), kHexDigit)) Fail("Invalid binary value");
            std::uint8_t byte = 0;
            std::from_chars(at_, at_ + 2, byte, 16);
            binary.text += static_cast<char>(byte);
            at_ += 2;
        }
    }

    void Number(TValueNode& number) {
        NextToken();
        const char* const start = at_;
        if (AcceptAdjacent('$')) {
            RequireRun<kHexDigit>("Number expected");
            number.kind = TValueKind::Integer;
            Fill(number.text, start);
            return;
        }
        AcceptAdjacent('-');
        RequireRun<kDigit>("Number expected");
        // Most numbers are whole and stand alone: the blank or the bracket after them tells at once.
        if (at_ != end_ && !Is(*at_, kNumberTail)) {
            number.kind = TValueKind::Integer;
            return Fill(number.text, start);
        }
        const TValueKind kind = SkipRealTail() ? TValueKind::Real : TValueKind::Integer;
        const auto suffixKind = KindOfSuffix(Peek());
        number.kind = suffixKind.value_or(kind);
        Fill(number.text, start);
        if (suffixKind) ++at_;
    }

    // Tells whether there was a fraction or an exponent.
    bool SkipRealTail() {
        const bool fraction = AcceptAdjacent('.');
        if (fraction) Run<kDigit>();
        if (!AcceptAdjacent('E') && !AcceptAdjacent('e')) return fraction;
        if (!AcceptAdjacent('+')) AcceptAdjacent('-');
        RequireRun<kDigit>("Number expected");
        return true;
    }

    void String(TValueNode& node) {
        StringCollector string{node};
        do {
            if (NextToken() != kQuote && Peek() != '#') Fail("String expected");
            while (Peek() == kQuote || Peek() == '#') {
                if (*at_++ == '#') {
                    string.AppendCode(CharacterCode());
                } else {
                    QuotedRun(string);
                }
            }
        } while (Accept('+'));
        string.Finish();
    }

    void QuotedRun(StringCollector& string) {
        string.Append(Run<kStringRun>());
        if (!AcceptAdjacent(kQuote)) Fail("Invalid string constant");
        if (Peek() == kQuote) string.Append("'");  // doubled: this one also opens the next run
    }

    char16_t CharacterCode() {
        const std::string_view digits = Run<kDigit>();
        std::uint16_t code = 0;
        if (std::from_chars(digits.begin(), digits.end(), code).ec != std::errc{}) Fail("Invalid string constant");
        return code;
    }

    void Identifier(std::string& name) {
        if (!Is(NextToken(), kIdentStart)) Fail("Identifier expected");
        Fill(name, Run<kIdent>());
    }

    // Taken as one run where no blank stands beside a dot, as written. The first part may have been scanned already.
    template <class Name>
    void DottedIdentifier(Name& name, std::string_view scanned) {
        const char* start = scanned.data();
        if (scanned.empty()) {
            if (!Is(NextToken(), kIdentStart)) Fail("Identifier expected");
            start = at_;
            Run<kIdent>();
        } else {
            at_ = start + scanned.size();
        }
        while (Peek() == '.' && Is(Peek(1), kIdentStart)) {
            ++at_;
            Run<kIdent>();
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

    // The word that begins at the next token, when it starts an identifier; the place stays before it.
    std::string_view WordAhead() {
        if (!Is(NextToken(), kIdentStart)) return {};
        const char* const start = at_;
        const std::string_view word = Run<kIdent>();
        at_ = start;
        return word;
    }

    // The keyword that `word`, just ahead, is. A property may be named like one: then "=" or "." follows.
    TKeyword KeywordAhead(std::string_view word) {
        const TKeyword keyword = KeywordOf(word);
        if (keyword == TKeyword::None) return keyword;
        const char* const start = at_;
        at_ += word.size();
        const bool named = Accept('=') || Accept('.');
        at_ = start;
        return named ? TKeyword::None : keyword;
    }

    bool AcceptKeyword(TKeyword keyword) {
        const std::string_view word = WordAhead();
        if (KeywordAhead(word) != keyword) return false;
        at_ += word.size();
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

    bool AcceptAdjacent(char symbol) {
        if (at_ == end_ || *at_ != symbol) return false;
        ++at_;
        return true;
    }

    // Skips blanks and gives the first character after them.
    char NextToken() {
        Run<kBlank>();
        return Peek();
    }

    char Peek(std::size_t ahead = 0) const {
        return static_cast<std::size_t>(end_ - at_) > ahead ? at_[ahead] : kEndOfText;
    }

    // Through locals: the members could alias the characters, and would be stored at every step. While four
    // characters are left, they are told without a test of the end between them: runs of indentation and names are
    // several characters long.
    template <TCharClass charClass>
    std::string_view Run() {
        const char* const start = at_;
        const char* const end = end_;
        const char* past = start;
        for (; end - past >= 4; past += 4) {
            if (!Is(past[0], charClass)) return RunTo(start, past);
            if (!Is(past[1], charClass)) return RunTo(start, past + 1);
            if (!Is(past[2], charClass)) return RunTo(start, past + 2);
            if (!Is(past[3], charClass)) return RunTo(start, past + 3);
        }
        while (past != end && Is(*past, charClass)) ++past;
        return RunTo(start, past);
    }

    std::string_view RunTo(const char* start, const char* past) {
        at_ = past;
        return {start, static_cast<std::size_t>(past - start)};
    }

    // A node's text is still empty here, and appending to it skips the checks that a replacement makes.
    template <class Text>
    static void Fill(Text& target, std::string_view text) {
        target.clear();
        target.append(text);
    }
    // From `start` to the current place.
    template <class Text>
    void Fill(Text& target, const char* start) const {
        Fill(target, {start, static_cast<std::size_t>(at_ - start)});
    }

    template <TCharClass charClass>
    void RequireRun(const char* message) {
        if (Run<charClass>().empty()) Fail(message);
    }

    void CheckDepth(int depth) const {
        if (depth > kMaxTextNesting) Fail("Nesting too deep");
    }

    [[noreturn]] void Fail(const std::string& message) const {
        throw EParserError{message, 1 + static_cast<int>(std::count(begin_, at_, '\n'))};
    }

    const char* begin_;
    const char* end_;
    const char* at_;
    TCountGuess<TPropertyNode> propertyCount_;
    TCountGuess<TValueNode> elementCount_;
};

}  // namespace

TObjectNode ParseObjectText(std::string_view text) {
    std::size_t offset = 0;
    return ParseObjectText(text, offset);
}

struct TObjectTextCursor::Impl {
    Impl(std::string_view text) : parser{text, 0} {}
    // Every list of the read is cut from the blocks of this scope, and each child's go back with it.
    node_memory::BlockScope blocks;
    Parser parser;
};

TObjectTextCursor::TObjectTextCursor(std::string_view text) : impl_{std::make_unique<Impl>(text)} {
    impl_->parser.RootHead(head_);
}

TObjectTextCursor::~TObjectTextCursor() = default;

bool TObjectTextCursor::NextChild(TObjectNode& child) {
    if (ended_) return false;
    child = {};
    ended_ = !impl_->parser.RootChild(child);
    return !ended_;
}

TObjectNode ParseObjectText(std::string_view text, std::size_t& offset) {
    // A tree lives for one read as a rule: its lists are cut from blocks and given back together.
    const node_memory::BlockScope blocks;
    Parser parser{text, offset};
    TObjectNode node;
    parser.Root(node);
    offset = parser.Offset();
    return node;
}

}  // namespace velmora
