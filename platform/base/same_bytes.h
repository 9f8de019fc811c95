// Comparisons of the short texts that stored texts repeat, such as property names and the lines of a record: made in
// words inline, where a call of the library's memcmp would cost more than the comparison itself.
#pragma once

#include <algorithm>
#include <bit>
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

// How many bytes the two begin with alike.
inline std::size_t CommonPrefixSize(std::string_view left, std::string_view right) noexcept {
    const std::size_t size = std::min(left.size(), right.size());
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= size; at += sizeof(std::uint64_t)) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, left.data() + at, sizeof a);
        std::memcpy(&b, right.data() + at, sizeof b);
        if (a != b) {
            // The first byte that differs is the lowest in a word read from memory in little-endian order.
            if constexpr (std::endian::native == std::endian::little) {
                return at + static_cast<std::size_t>(std::countr_zero(a ^ b)) / 8;
            }
            break;
        }
    }
    while (at < size && left[at] == right[at]) ++at;
    return at;
}

// `text` begins with `prefix`.
inline bool StartsWithBytes(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() && SameBytes(text.substr(0, prefix.size()), prefix);
}

}  // namespace velmora
