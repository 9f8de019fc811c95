// Code page 1251, the encoding of every text below Qt: the `_cp` literal, conversion at the UTF-8 edges, case folding.
// Nothing here depends on the C locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {
namespace cp1251 {

inline constexpr unsigned kFirstNonAscii = 0x80;
inline constexpr unsigned kFirstLetter = 0xC0;  // From here on the page is the Russian alphabet in Unicode's order.
inline constexpr char32_t kFirstLetterCode = 0x410;
inline constexpr unsigned kAlphabetSize = 32;
inline constexpr char32_t kInvalidCode = 0xFFFD;

// 0x98 is unassigned; it maps to itself so that every byte survives a round trip.
inline constexpr char16_t kSymbolCodes[kFirstLetter - kFirstNonAscii] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

constexpr char32_t ToUnicode(char character) {
    const unsigned byte = static_cast<unsigned char>(character);
    if (byte < kFirstNonAscii) return byte;
    if (byte < kFirstLetter) return kSymbolCodes[byte - kFirstNonAscii];
    return kFirstLetterCode + (byte - kFirstLetter);
}

constexpr std::optional<char> FromUnicode(char32_t code) {
    if (code < kFirstNonAscii) return static_cast<char>(code);
    if (code - kFirstLetterCode < 2 * kAlphabetSize) return static_cast<char>(code - kFirstLetterCode + kFirstLetter);
    for (unsigned byte = kFirstNonAscii; byte < kFirstLetter; ++byte) {
        if (kSymbolCodes[byte - kFirstNonAscii] == code) return static_cast<char>(byte);
    }
    return std::nullopt;
}

// Removes the first character from a non-empty UTF-8 text. A malformed or over-long sequence gives kInvalidCode.
constexpr char32_t TakeUtf8(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    text.remove_prefix(1);
    if (lead < 0x80) return lead;
    if (lead < 0xC0 || lead >= 0xF8) return kInvalidCode;

    constexpr char32_t kLeastCode[] = {0, 0x80, 0x800, 0x10000};
    const int trailing = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t code = lead & (0x3F >> trailing);
    for (int i = 0; i < trailing; ++i) {
        if (text.empty() || (text.front() & 0xC0) != 0x80) return kInvalidCode;
        code = code << 6 | (text.front() & 0x3F);
        text.remove_prefix(1);
    }
    return code < kLeastCode[trailing] ? kInvalidCode : code;
}

// A UTF-8 source literal, converted by the compiler. A character that the page lacks does not compile.
template <std::size_t Size>
struct Literal {
    consteval Literal(const char (&utf8)[Size]) {
        for (std::string_view rest{utf8, Size - 1}; !rest.empty();)
            text[length++] = FromUnicode(TakeUtf8(rest)).value();
    }

    char text[Size]{};
    std::size_t length = 0;
};

// The literal in an array of exactly its length.
template <Literal Source>
struct Trimmed {
    consteval Trimmed() {
        for (std::size_t i = 0; i < Source.length; ++i) text[i] = Source.text[i];
    }

    char text[Source.length + 1]{};
};

template <Literal Source>
inline constexpr Trimmed<Source> kTrimmed;

}  // namespace cp1251

// "Текст"_cp is a zero-terminated `const char[]` in code page 1251, usable wherever a plain literal is.
template <cp1251::Literal Source>
constexpr const auto& operator""_cp() {
    return cp1251::kTrimmed<Source>.text;
}

VELMORA_API std::string ToUtf8(std::string_view text);
VELMORA_API std::u16string ToUtf16(std::string_view text);

// What is malformed, or missing from the code page, becomes "?".
VELMORA_API std::string FromUtf8(std::string_view utf8);
VELMORA_API std::string FromUtf16(std::u16string_view utf16);

// Case folding of Latin and Cyrillic letters.
VELMORA_API char ToUpper(char character);
VELMORA_API char ToLower(char character);
VELMORA_API std::string ToUpper(std::string_view text);
VELMORA_API std::string ToLower(std::string_view text);
VELMORA_API bool EqualsNoCase(std::string_view left, std::string_view right);

// Case folding of Latin letters only, for keywords and protocol words.
constexpr char ToUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
VELMORA_API std::string ToUpperAscii(std::string_view text);
VELMORA_API std::string ToLowerAscii(std::string_view text);
VELMORA_API bool EqualsNoCaseAscii(std::string_view left, std::string_view right);

}  // namespace velmora
