// Equality of the short texts that stored texts repeat, such as property names and the lines of a record: compared
// in words inline, where a call of the library's memcmp would cost more than the comparison itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmora {

inline bool SameBytes(std::string_view left, std::string_view right) noexcept {
    const std::size_t size = left.size();
    if (size != right.size()) return false;
    const char* const a = left.data();
    const char* const b = right.data();
    const auto word = [](const char* at) {
        std::uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size >= sizeof(std::uint64_t)) {
        // The last word may overlap the one before it.
        for (std::size_t at = 0; at + sizeof(std::uint64_t) < size; at += sizeof(std::uint64_t)) {
            if (word(a + at) != word(b + at)) return false;
        }
        return word(a + size - sizeof(std::uint64_t)) == word(b + size - sizeof(std::uint64_t));
    }
    const auto half = [](const char* at) {
        std::uint32_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size >= sizeof(std::uint32_t)) {
        return half(a) == half(b) && half(a + size - sizeof(std::uint32_t)) == half(b + size - sizeof(std::uint32_t));
    }
    for (std::size_t at = 0; at < size; ++at) {
        if (a[at] != b[at]) return false;
    }
    return true;
}

// `text` begins with `prefix`.
inline bool StartsWithBytes(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && SameBytes(text.substr(0, prefix.size()), prefix);
}

}  // namespace velmora
