// Searching and editing SQL text without parsing it. Every function reads once from left to right, and whichever of
// a /* comment */ and a quoted string opens first hides what is inside it. Words are compared without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The trimmed text without its comments. Unless `removeAll`, those after the first BEGIN stay.
std::string SqlStripComments(std::string_view text, bool removeAll);

// The offset of the first occurrence outside comments and strings, or npos.
std::size_t SqlFindWord(std::string_view text, std::string_view word);

// The offset of the first occurrence outside comments and strings that has a blank or an end of the text on either
// side, or npos.
std::size_t SqlFindKeyword(std::string_view text, std::string_view keyword);

struct SqlKeyword {
    std::size_t position = 0;  // in the statement without its comments
    std::string value;         // a quoted string without its quotes, or the text up to the delimiter
};

// Nothing unless the first occurrence of the keyword stands between blanks.
std::optional<SqlKeyword> SqlKeywordValue(std::string_view statement, std::string_view keyword,
                                          std::string_view delimiter);

struct SqlReplacement {
    std::string statement;
    std::string oldValue;
};

// Replaces the string or word after the keyword, keeping its quotes. Without the keyword nothing changes.
SqlReplacement SqlReplaceKeywordValue(std::string_view statement, std::string_view keyword, std::string_view delimiter,
                                      std::string_view newValue);

}  // namespace velmora
