#include "platform/controls/overlay.h"

#include "platform/controls/graphics/canvas.h"

namespace velmora {

TRect TOverlayShape::Extent() const {
    TRect extent;
    for (const TPoint point : points) extent = extent.Union(TRect::At(point, {1, 1}));
    return extent.Inflated(2 * std::max(pen.width, 1));
}

void TOverlayShape::Draw(TCanvas& canvas) const {
    if (points.empty()) return;
    const TCanvas::InkScope ink{canvas};
    canvas.pen = pen;
    canvas.brush = brush;
    const TRect box = TRect{points.front().x, points.front().y, points.back().x, points.back().y}.Normalized();
    switch (kind) {
        case Kind::Polyline: return canvas.Polyline(points);
        case Kind::Polygon: return canvas.Polygon(points);
        case Kind::Rectangle: return canvas.Rectangle(box);
        case Kind::Ellipse: return canvas.Ellipse(box);
        case Kind::FocusRect: return canvas.DrawFocusRect(box);
    }
}

}  // namespace velmora
