#include "platform/controls/graphics/dirty_tiles.h"

namespace velmora {

DirtyTiles::DirtyTiles(TSize size) : area_{TRect::At({}, size)} {
    const TRect all = TilesOf(area_);
    columns_ = all.right;
    marks_.resize(static_cast<std::size_t>(all.right) * all.bottom);
}

TRect DirtyTiles::TilesOf(const TRect& rect) const {
    const TRect inside = rect.Intersection(area_);
    return {inside.left / kTileSide, inside.top / kTileSide, (inside.right + kTileSide - 1) / kTileSide,
            (inside.bottom + kTileSide - 1) / kTileSide};
}

void DirtyTiles::Mark(const TRect& rect) {
    const TRect tiles = TilesOf(rect);
    for (int row = tiles.top; row < tiles.bottom; ++row) {
        std::fill_n(marks_.begin() + row * columns_ + tiles.left, tiles.Width(), true);
        empty_ = false;
    }
}

bool DirtyTiles::Touches(const TRect& rect) const {
    const TRect tiles = TilesOf(rect);
    for (int row = tiles.top; row < tiles.bottom; ++row) {
        for (int column = tiles.left; column < tiles.right; ++column) {
            if (marks_[row * columns_ + column]) return true;
        }
    }
    return false;
}

std::vector<TRect> DirtyTiles::Take() {
    std::vector<TRect> runs;
    for (int index = 0; index < std::ssize(marks_); ++index) {
        if (!marks_[index]) continue;
        marks_[index] = false;
        const TPoint corner{index % columns_ * kTileSide, index / columns_ * kTileSide};
        const TRect tile = TRect::At(corner, {kTileSide, kTileSide}).Intersection(area_);
        const bool continuesRun = !runs.empty() && runs.back().top == tile.top && runs.back().right == tile.left;
        if (continuesRun) {
            runs.back().right = tile.right;
        } else {
            runs.push_back(tile);
        }
    }
    empty_ = true;
    return runs;
}

}  // namespace velmora
