// The parts of a surface that want painting, in square tiles. However many controls change, marking is cheap and the
// result is a few large rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/controls/geometry.h"

namespace velmora {

class DirtyTiles {
public:
    static constexpr int kTileSide = 32;

    DirtyTiles() = default;
    explicit DirtyTiles(TSize size);

    bool Empty() const { return empty_; }
    void Mark(const TRect& rect);
    bool Touches(const TRect& rect) const;
    // Gives the runs of marked tiles, row by row from the top, and clears them.
    std::vector<TRect> Take();

private:
    TRect TilesOf(const TRect& rect) const;

    TRect area_;
    int columns_ = 0;
    std::vector<std::uint8_t> marks_;
    bool empty_ = true;
};

}  // namespace velmora
