// Shapes drawn outside a paint: rubber bands, drag outlines, sizing lines. They are recorded and replayed above the
// whole surface, so they survive repaints; TControl::ToggleOverlay adds one, and the same again removes it.
#pragma once

#include <vector>

#include "platform/controls/geometry.h"
#include "platform/controls/graphics/ink.h"

namespace velmora {

class TCanvas;

inline constexpr TPen kOutlinePen{.mode = TPenMode::pmNotXor};

struct TOverlayShape {
    enum class Kind { Polyline, Polygon, Rectangle, Ellipse, FocusRect };

    Kind kind = Kind::Polyline;
    std::vector<TPoint> points{};  // of the last three kinds: the top left and the bottom right corner
    TPen pen = kOutlinePen;
    TBrush brush = kNoBrush;

    static TOverlayShape Line(TPoint from, TPoint to, const TPen& pen = kOutlinePen) {
        return {Kind::Polyline, {from, to}, pen};
    }
    static TOverlayShape Box(Kind kind, const TRect& rect, const TPen& pen = kOutlinePen, TBrush brush = kNoBrush) {
        return {kind, {rect.TopLeft(), rect.BottomRight()}, pen, std::move(brush)};
    }

    // All the pixels that it may touch.
    TRect Extent() const;
    void Draw(TCanvas& canvas) const;
    bool operator==(const TOverlayShape&) const = default;
};

}  // namespace velmora
