#include "desktop/iec/compiler/scanner/lexer.h"

#include <algorithm>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct CommentForm {
    std::string_view open;
    std::string_view close;
};
constexpr CommentForm kComments[] = {{"(*", "*)"}, {"//", "\n"}, {"{", "}"}};

bool IsLetter(char character) {
    const char upper = ToUpperAscii(character);
    return upper >= 'A' && upper <= 'Z';
}

bool IsNameCharacter(char character) {
    return IsLetter(character) || (character >= '0' && character <= '9') || character == '_';
}

// A comment that is not closed takes the rest of the text.
std::size_t MatchBlankOrComment(std::string_view text) {
    if (text.empty()) return 0;
    if (static_cast<unsigned char>(text.front()) <= ' ') return 1;
    for (const CommentForm& comment : kComments) {
        if (!text.starts_with(comment.open)) continue;
        const std::size_t close = text.find(comment.close, comment.open.size());
        return close == std::string_view::npos ? text.size() : close + comment.close.size();
    }
    return 0;
}

}  // namespace

std::size_t MatchIdentifier(std::string_view text) {
    if (text.empty() || !IsLetter(text.front())) return 0;
    return static_cast<std::size_t>(std::ranges::find_if_not(text, IsNameCharacter) - text.begin());
}

std::size_t MatchDigits(std::string_view text, std::string_view digits) {
    const auto isDigit = [&](std::size_t at) {
        return at < text.size() && digits.find(ToUpperAscii(text[at])) != std::string_view::npos;
    };
    std::size_t length = 0;
    while (isDigit(length)) {
        ++length;
        if (isDigit(length + 1) && text[length] == '_') ++length;
    }
    return length;
}

std::size_t MatchInteger(std::string_view text) {
    return MatchDigits(text, kDigits);
}

std::size_t MatchWord(std::string_view text, std::string_view word) {
    return EqualsNoCaseAscii(text.substr(0, word.size()), word) ? word.size() : 0;
}

TCustomLexicParser::TCustomLexicParser(const TDictionary& dictionary, std::span<const TTokenDef> definitions)
    : dictionary_{dictionary} {
    for (const TTokenDef& definition : definitions) {
        for (const char first : definition.match ? definition.text : definition.text.substr(0, 1)) {
            candidates_[static_cast<unsigned char>(ToUpperAscii(first))].push_back(&definition);
        }
    }
}

void TCustomLexicParser::SetText(std::string_view text) {
    rest_ = text.substr(0, text.find('\0'));
    line_ = 1;
    column_ = 1;
    token_ = {};
}

bool TCustomLexicParser::NextToken() {
    SkipBlanksAndComments();
    if (rest_.empty()) {
        token_ = {};
        return false;
    }
    token_ = {.code = T_INVALID, .text = rest_.substr(0, 1), .line = line_, .column = column_};
    if (CandidatesFor(rest_.front()).empty()) {
        TakeInvalidRun();
    } else {
        TakeLongestMatch();
    }
    Advance(token_.text.size());
    return true;
}

const std::vector<const TTokenDef*>& TCustomLexicParser::CandidatesFor(char first) const {
    return candidates_[static_cast<unsigned char>(ToUpperAscii(first))];
}

void TCustomLexicParser::Advance(std::size_t count) {
    for (const char character : rest_.substr(0, count)) {
        if (character == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
    }
    rest_.remove_prefix(count);
}

void TCustomLexicParser::SkipBlanksAndComments() {
    while (const std::size_t length = MatchBlankOrComment(rest_)) Advance(length);
}

void TCustomLexicParser::TakeLongestMatch() {
    for (const TTokenDef* const candidate : CandidatesFor(rest_.front())) {
        const std::size_t length = candidate->match ? candidate->match(rest_) : MatchWord(rest_, candidate->text);
        if (length < token_.text.size()) continue;
        token_.code = candidate->code;
        token_.text = rest_.substr(0, length);
    }
    if (IsLetter(rest_.front())) token_.code = dictionary_.FindReservedWord(token_.text).value_or(token_.code);
}

void TCustomLexicParser::TakeInvalidRun() {
    const auto endsRun = [this](char character) {
        return character == ' ' || character == '\r' || character == '\n' || !CandidatesFor(character).empty();
    };
    token_.text = {rest_.begin(), std::ranges::find_if(rest_, endsRun)};
}

}  // namespace velmora
