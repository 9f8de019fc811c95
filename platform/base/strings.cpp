#include "platform/base/strings.h"

#include <algorithm>

namespace velmora {
namespace {

std::string Filling(std::string_view text, int width, char fill) {
    return std::string(std::max<std::ptrdiff_t>(width - std::ssize(text), 0), fill);
}

auto IsOneOf(std::string_view characters) {
    return [characters](char c) { return characters.find(c) != std::string_view::npos; };
}

}  // namespace

bool IsValidIdent(std::string_view text) {
    return !text.empty() && !IsAsciiDigit(text.front()) &&
           std::ranges::all_of(text, [](char c) { return IsIdentChar(c); });
}

std::string_view Trim(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
    return text;
}

std::string PadLeft(std::string_view text, int width, char fill) {
    return Filling(text, width, fill).append(text);
}

std::string PadRight(std::string_view text, int width, char fill) {
    return std::string{text} + Filling(text, width, fill);
}

std::string ReplaceChar(std::string_view text, char from, char to) {
    return ReplaceChars(text, {&from, 1}, to);
}

std::string ReplaceChars(std::string_view text, std::string_view from, char to) {
    std::string result{text};
    std::ranges::replace_if(result, IsOneOf(from), to);
    return result;
}

std::string RemoveChars(std::string_view text, std::string_view characters) {
    std::string result{text};
    std::erase_if(result, IsOneOf(characters));
    return result;
}

std::string ReplaceStr(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    for (std::size_t at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::string ReplaceLineBreaks(std::string_view text) {
    return ReplaceChar(CollapseChar(ReplaceChar(text, '\r', '\n'), '\n'), '\n', ' ');
}

std::string CollapseChar(std::string_view text, char character) {
    std::string result;
    for (const char c : text) {
        if (c != character || !result.ends_with(character)) result += c;
    }
    return result;
}

std::string TrimRightChar(std::string_view text, char character) {
    while (text.ends_with(character)) text.remove_suffix(1);
    return std::string{text};
}

bool StartsText(std::string_view prefix, std::string_view text) {
    return EqualsNoCase(prefix, text.substr(0, prefix.size()));
}

bool EndsText(std::string_view suffix, std::string_view text) {
    return suffix.size() <= text.size() && EqualsNoCase(suffix, text.substr(text.size() - suffix.size()));
}

bool ContainsText(std::string_view text, std::string_view part) {
    return ToUpper(text).find(ToUpper(part)) != std::string::npos;
}

bool TextMatches(std::string_view part, std::string_view text, bool whole, bool matchCase) {
    if (whole) return matchCase ? text == part : EqualsNoCase(text, part);
    return matchCase ? text.find(part) != std::string_view::npos : ContainsText(text, part);
}

std::string QuotedStr(std::string_view text, char quote) {
    return quote + ReplaceStr(text, {&quote, 1}, std::string(2, quote)) + quote;
}

std::string JoinTexts(const std::vector<std::string>& texts, std::string_view separator) {
    std::string joined;
    for (const std::string& text : texts) joined.append(&text == &texts.front() ? "" : separator).append(text);
    return joined;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        lines.push_back(text.substr(0, text.find_first_of(kLineBreak)));
        text.remove_prefix(lines.back().size());
        if (text.starts_with('\r')) text.remove_prefix(1);
        if (text.starts_with('\n')) text.remove_prefix(1);
    }
    return lines;
}

}  // namespace velmora
