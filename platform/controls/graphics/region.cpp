#include "platform/controls/graphics/region.h"

namespace velmora {

TRegion TRegion::Of(Part part) {
    TRegion region;
    if (part.path.Empty()) return region;
    // One more, since a rectangle excludes two of its edges and a stroke does not.
    region.bounds_ = part.path.Bounds().Inflated(part.strokeWidth / 2 + 1);
    region.parts_.push_back(std::move(part));
    return region;
}

TRegion TRegion::Filled(TPath path) {
    return Of({.path = std::move(path)});
}

TRegion TRegion::Widened(TPath path, float width) {
    return Of({.path = std::move(path), .strokeWidth = std::max(width, 1.0F)});
}

TRegion TRegion::Widened(std::span<const TPoint> polyline, float width) {
    TPath path;
    for (const TPoint point : polyline) path.LineTo(ToFloat(point));
    return Widened(std::move(path), width);
}

TRegion& TRegion::Unite(const TRegion& other) {
    if (&other == this) return *this;
    parts_.insert(parts_.end(), other.parts_.begin(), other.parts_.end());
    bounds_ = bounds_.Union(other.bounds_);
    return *this;
}

bool TRegion::Contains(TPoint point) const {
    const TPointF at = ToFloat(point);
    return bounds_.Contains(at) && std::ranges::any_of(parts_, [&](const Part& part) {
               return part.strokeWidth > 0 ? part.path.StrokeContains(at, part.strokeWidth) : part.path.Contains(at);
           });
}

}  // namespace velmora
