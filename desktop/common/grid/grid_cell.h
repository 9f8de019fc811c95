// A cell of a grid, named by its column and row. (-1, -1) is no cell.
#pragma once

#include <cstdint>

namespace velmora {

struct TGridCell {
    std::int32_t Col = 0;
    std::int32_t Row = 0;
    bool operator==(const TGridCell&) const = default;
};

inline constexpr TGridCell kNoCell{-1, -1};

constexpr TGridCell MakeCell(int col, int row) {
    return {col, row};
}
constexpr bool SameCell(TGridCell a, TGridCell b) {
    return a == b;
}
constexpr bool IsNoCell(TGridCell cell) {
    return cell.Col == -1 || cell.Row == -1;
}

}  // namespace velmora
