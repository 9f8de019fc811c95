#include "platform/firebird/sql_text.h"

#include <algorithm>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::size_t kNowhere = std::string_view::npos;
constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kCommentOpener = "/*";
constexpr std::string_view kCommentCloser = "*/";

bool IsBlank(char c) {
    return kBlanks.find(c) != kNowhere;
}

bool StartsWithQuote(std::string_view text) {
    return text.starts_with('\'') || text.starts_with('"');
}

bool StartsWithWord(std::string_view text, std::string_view word) {
    return EqualsNoCaseAscii(text.substr(0, word.size()), word);
}

std::string_view TrimStart(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
}

std::string_view TrimBlanks(std::string_view text) {
    return TrimStart(text.substr(0, text.find_last_not_of(kBlanks) + 1));
}

// Where the string that opens the text is closed, or nowhere. A doubled quote is part of the string.
std::size_t ClosingQuote(std::string_view text) {
    const char quote = text.front();
    std::size_t end = text.find(quote, 1);
    while (end != kNowhere && text.substr(end + 1).starts_with(quote)) end = text.find(quote, end + 2);
    return end;
}

// The comment or string that opens the text, or else its first character. An unclosed one takes all the rest.
std::string_view FirstToken(std::string_view text) {
    if (text.starts_with(kCommentOpener)) {
        const std::size_t end = text.find(kCommentCloser, kCommentOpener.size());
        return end == kNowhere ? text : text.substr(0, end + kCommentCloser.size());
    }
    if (!StartsWithQuote(text)) return text.substr(0, 1);
    const std::size_t end = ClosingQuote(text);
    return end == kNowhere ? text : text.substr(0, end + 1);
}

std::string Unquote(std::string_view text, std::string_view delimiter) {
    const std::size_t end = ClosingQuote(text);
    const char quote = text.front();
    text.remove_prefix(1);
    if (end == kNowhere) return std::string{text.substr(0, text.find(delimiter))};

    std::string value;
    for (std::size_t i = 0; i + 1 < end; i += text[i] == quote ? 2 : 1) value += text[i];
    return value;
}

std::string Quote(std::string_view value, char quote) {
    std::string text{quote};
    for (const char c : value) text.append(c == quote ? 2 : 1, c);
    return text + quote;
}

}  // namespace

std::string SqlStripComments(std::string_view text, bool removeAll) {
    std::string kept;
    while (!text.empty() && (removeAll || !StartsWithWord(text, "BEGIN"))) {
        const std::string_view token = FirstToken(text);
        if (!token.starts_with(kCommentOpener)) kept += token;
        text.remove_prefix(token.size());
    }
    kept += text;
    return std::string{TrimBlanks(kept)};
}

std::size_t SqlFindWord(std::string_view text, std::string_view word) {
    if (word.empty()) return kNowhere;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t length = FirstToken(rest).size();
        if (length == 1 && StartsWithWord(rest, word)) return text.size() - rest.size();
        rest.remove_prefix(length);
    }
    return kNowhere;
}

std::size_t SqlFindKeyword(std::string_view text, std::string_view keyword) {
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t found = SqlFindWord(text.substr(offset), keyword);
        if (found == kNowhere) return kNowhere;
        const std::size_t start = offset + found;
        const std::size_t end = start + keyword.size();
        const bool standsAlone = (start == 0 || IsBlank(text[start - 1])) && (end == text.size() || IsBlank(text[end]));
        if (standsAlone) return start;
        offset = start + 1;
    }
    return kNowhere;
}

std::optional<SqlKeyword> SqlKeywordValue(std::string_view statement, std::string_view keyword,
                                          std::string_view delimiter) {
    const std::string text = SqlStripComments(statement, true);
    const std::size_t position = SqlFindKeyword(text, keyword);
    if (position == kNowhere) return std::nullopt;

    const std::string_view rest = TrimStart(std::string_view{text}.substr(position + keyword.size()));
    if (StartsWithQuote(rest)) return SqlKeyword{position, Unquote(rest, delimiter)};
    return SqlKeyword{position, std::string{TrimBlanks(rest.substr(0, SqlFindWord(rest, delimiter)))}};
}

SqlReplacement SqlReplaceKeywordValue(std::string_view statement, std::string_view keyword, std::string_view delimiter,
                                      std::string_view newValue) {
    const std::size_t position = SqlFindKeyword(statement, keyword);
    if (position == kNowhere) return {std::string{statement}, {}};

    const std::string_view head = statement.substr(0, position + keyword.size());
    const std::string_view rest = TrimStart(statement.substr(head.size()));
    const bool quoted = StartsWithQuote(rest);
    const std::string_view old =
        quoted ? FirstToken(rest) : rest.substr(0, std::min(rest.find_first_of(kBlanks), SqlFindWord(rest, delimiter)));

    std::string value{newValue};
    if (quoted || newValue.find(' ') != kNowhere) value = Quote(newValue, quoted ? rest.front() : '\'');
    return {std::string{head} + ' ' + value + std::string{rest.substr(old.size())},
            quoted ? Unquote(old, delimiter) : std::string{old}};
}

}  // namespace velmora
