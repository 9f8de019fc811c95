// Small functions over 8-bit text: replacing, hexadecimal, version numbers, tokens and ASCII case.
// Returned views point into the argument.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

// Every run of CR and LF becomes one `replacement`; a run at the end is dropped.
VELMORA_API std::string StrRemoveLineBreaks(std::string_view text, char replacement);
// Replaces the first occurrence, or all of them.
VELMORA_API std::string StrReplace(std::string_view text, std::string_view search, std::string_view replacement,
                                   bool all);

// Two upper-case digits a byte.
VELMORA_API std::string StrBinToHex(std::span<const std::byte> bytes);
// Any other character counts as the digit 0. Returns the number of bytes written.
VELMORA_API int StrHexToBin(std::string_view text, std::span<std::byte> bytes);

// Dotted version numbers. Mind the sign: 1 when b is the higher, -1 when a is.
VELMORA_API int StrCompareVersions(std::string_view a, std::string_view b);

// The text from its first character that is not a separator on.
VELMORA_API std::string_view StrSkipSeparator(std::string_view text, std::string_view separators);
// The text from its first separator on; without one, the first gives an empty text and the second nothing.
VELMORA_API std::string_view StrSkipChars(std::string_view text, std::string_view separators);
VELMORA_API std::optional<std::string_view> StrFindSeparator(std::string_view text, std::string_view separators);
// The first token after any leading separators.
VELMORA_API std::string_view StrExtractString(std::string_view text, std::string_view separators);
// The text without the given characters at either end.
VELMORA_API std::string_view StrTrim(std::string_view text, std::string_view characters = " \t");

// ASCII letters only, in place, at most `count` characters.
VELMORA_API std::string& strnupr(std::string& text, std::size_t count = std::string::npos);
VELMORA_API std::string& strnlwr(std::string& text, std::size_t count = std::string::npos);
// The position of `search`, ignoring the case of ASCII letters, or npos. An empty search is found at a text's end.
VELMORA_API std::size_t stristr(std::string_view text, std::string_view search);

}  // namespace velmora
