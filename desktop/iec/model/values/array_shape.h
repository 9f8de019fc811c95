// The dimensions of an array, and the row-major arithmetic between its indices and the offsets of its elements.
// Sizes come from stored text, so nothing here trusts them.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>

namespace velmora {

inline constexpr int kMaxDimCount = 3;
inline constexpr std::int32_t kArrayHeaderSize = 50;
inline constexpr std::int32_t kArrayCellSize = 12;
// So that the size of an array in bytes fits into 32 bits.
inline constexpr std::int32_t kMaxArrayElements =
    (std::numeric_limits<std::int32_t>::max() - kArrayHeaderSize) / kArrayCellSize;

// One number for each dimension.
using TDimValues = std::array<std::int32_t, kMaxDimCount>;

struct TDimPair {
    std::int32_t low = 0;
    std::int32_t count = 1;

    std::int32_t High() const;  // throws if it overflows
    bool operator==(const TDimPair&) const = default;
};

struct TArrayShape {
    int dimCount = 1;
    std::array<TDimPair, kMaxDimCount> dims{};

    // The first dimCount of them; none if that is outside 1..3.
    std::span<const TDimPair> UsedDims() const;
    // 0 without dimensions or with one that is empty. Throws above kMaxArrayElements.
    std::int32_t ElementCount() const;
    bool operator==(const TArrayShape&) const = default;
};

void CheckArraySize(std::int64_t elementCount);

// Indices count from 0. An offset for a dimension count outside 1..3, and an index that is not used, are -1.
std::int32_t DimIndexToOffset(int dimCount, const TDimValues& indices, const TDimValues& counts);
TDimValues OffsetToDimIndex(int dimCount, std::int32_t offset, const TDimValues& counts);

}  // namespace velmora
