// An area for hit tests: the union of filled and widened paths. Build it once and keep it while the shape stays;
// a test looks at the bounds before the shape.
#pragma once

#include <span>
#include <vector>

#include "platform/controls/graphics/path.h"

namespace velmora {

class TRegion {
public:
    static TRegion Filled(TPath path);
    // What a round pen of that width covers.
    static TRegion Widened(TPath path, float width);
    static TRegion Widened(std::span<const TPoint> polyline, float width);

    TRegion& Unite(const TRegion& other);

    bool Empty() const { return parts_.empty(); }
    const TRectF& Bounds() const { return bounds_; }
    bool Contains(TPoint point) const;

private:
    struct Part {
        TPath path;
        float strokeWidth = 0;  // 0 for a filled path
    };

    static TRegion Of(Part part);

    std::vector<Part> parts_;
    TRectF bounds_;
};

}  // namespace velmora
