// Small transformations of CP1251 text. Case folding itself is in platform/os/cp1251.h, ordering in collation.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/ascii.h"
#include "platform/os/cp1251.h"

namespace velmora {

inline constexpr std::string_view kLineBreak = "\r\n";

constexpr bool IsIdentChar(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_';
}

// A blank or a control character.
constexpr bool IsBlankChar(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// A Latin letter or "_", then letters, digits and "_".
bool IsValidIdent(std::string_view text);

// These three give a view into their argument.
std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);

std::string PadLeft(std::string_view text, int width, char fill = ' ');
std::string PadRight(std::string_view text, int width, char fill = ' ');

std::string ReplaceChar(std::string_view text, char from, char to);
std::string ReplaceChars(std::string_view text, std::string_view from, char to);
std::string RemoveChars(std::string_view text, std::string_view characters);
std::string ReplaceStr(std::string_view text, std::string_view from, std::string_view to);
// Every run of CR and LF becomes one blank.
std::string ReplaceLineBreaks(std::string_view text);
std::string CollapseChar(std::string_view text, char character);
std::string TrimRightChar(std::string_view text, char character);

// These three ignore letter case.
bool StartsText(std::string_view prefix, std::string_view text);
bool EndsText(std::string_view suffix, std::string_view text);
bool ContainsText(std::string_view text, std::string_view part);
// What a search dialog means by a match.
bool TextMatches(std::string_view part, std::string_view text, bool whole, bool matchCase);

// The text between quotes, with the quotes inside it doubled.
std::string QuotedStr(std::string_view text, char quote = '\'');

std::string JoinTexts(const std::vector<std::string>& texts, std::string_view separator);

// Views of the lines, which end with CR LF, CR or LF. The last line needs no end.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace velmora
