#include "core/text/strings.h"

#include <algorithm>
#include <utility>

#include "core/text/scanner.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kLineBreaks = "\r\n";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string_view From(std::string_view text, std::size_t position) {
    return text.substr(std::min(position, text.size()));
}

std::size_t HexDigitAt(std::string_view text, std::size_t position) {
    const std::size_t value = position < text.size() ? kHexDigits.find(ToUpperAscii(text[position])) : 0;
    return value == std::string_view::npos ? 0 : value;
}

// The digits without leading zeros, led by their count: such pairs order like numbers of any size.
std::pair<std::size_t, std::string_view> TakeVersionPart(TextScanner& version) {
    version.TakeWhile("0");
    const std::string_view digits = version.TakeWhile("0123456789");
    if (!version.TakeChar('.')) version.Take(std::string_view::npos);
    return {digits.size(), digits};
}

std::string& ConvertCase(std::string& text, std::size_t count, char (*convert)(char)) {
    const std::span<char> part{text.data(), std::min({count, text.size(), text.find('\0')})};
    std::ranges::transform(part, part.begin(), convert);
    return text;
}

}  // namespace

std::string StrRemoveLineBreaks(std::string_view text, char replacement) {
    std::string result;
    for (TextScanner in{text}; !in.AtEnd();) {
        result += in.TakeUntil(kLineBreaks);
        in.TakeWhile(kLineBreaks);
        if (!in.AtEnd()) result += replacement;
    }
    return result;
}

std::string StrReplace(std::string_view text, std::string_view search, std::string_view replacement, bool all) {
    std::string result;
    for (std::size_t found; !search.empty() && (found = text.find(search)) != std::string_view::npos;) {
        result.append(text.substr(0, found)).append(replacement);
        text.remove_prefix(found + search.size());
        if (!all) break;
    }
    result += text;
    return result;
}

std::string StrBinToHex(std::span<const std::byte> bytes) {
    std::string text;
    text.reserve(2 * bytes.size());
    for (const std::byte byte : bytes) {
        text += kHexDigits[std::to_integer<std::size_t>(byte) / 16];
        text += kHexDigits[std::to_integer<std::size_t>(byte) % 16];
    }
    return text;
}

int StrHexToBin(std::string_view text, std::span<std::byte> bytes) {
    const std::size_t count = std::min(bytes.size(), (text.size() + 1) / 2);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::byte>(HexDigitAt(text, 2 * i) * 16 + HexDigitAt(text, 2 * i + 1));
    }
    return static_cast<int>(count);
}

int StrCompareVersions(std::string_view a, std::string_view b) {
    TextScanner first{a};
    TextScanner second{b};
    while (!first.AtEnd() || !second.AtEnd()) {
        const auto partOfA = TakeVersionPart(first);
        const auto partOfB = TakeVersionPart(second);
        if (partOfA != partOfB) return partOfB > partOfA ? 1 : -1;
    }
    return 0;
}

std::string_view StrSkipSeparator(std::string_view text, std::string_view separators) {
    return From(text, text.find_first_not_of(separators));
}

std::string_view StrSkipChars(std::string_view text, std::string_view separators) {
    return From(text, text.find_first_of(separators));
}

std::optional<std::string_view> StrFindSeparator(std::string_view text, std::string_view separators) {
    const std::string_view rest = StrSkipChars(text, separators);
    return rest.empty() ? std::nullopt : std::optional{rest};
}

std::string_view StrExtractString(std::string_view text, std::string_view separators) {
    const std::string_view rest = StrSkipSeparator(text, separators);
    return rest.substr(0, rest.find_first_of(separators));
}

std::string_view StrTrim(std::string_view text, std::string_view characters) {
    const std::string_view rest = StrSkipSeparator(text, characters);
    return rest.substr(0, rest.find_last_not_of(characters) + 1);
}

std::string& strnupr(std::string& text, std::size_t count) {
    return ConvertCase(text, count, ToUpperAscii);
}

std::string& strnlwr(std::string& text, std::size_t count) {
    return ConvertCase(text, count, ToLowerAscii);
}

std::size_t stristr(std::string_view text, std::string_view search) {
    if (text.empty()) return std::string_view::npos;
    return search.empty() ? text.size() : ToLowerAscii(text).find(ToLowerAscii(search));
}

}  // namespace velmora
