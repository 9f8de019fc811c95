// Outlines made of straight pieces, for drawing, clipping and hit tests. Curves are flattened as they are added, finely
// enough for print, so everything here is plain geometry. Angles are true ones, in degrees, clockwise from the x axis.
#pragma once

#include <span>
#include <vector>

#include "platform/controls/geometry.h"

namespace velmora {

enum class TFillRule { Alternate, Winding };

class TPath {
public:
    struct Figure {
        std::vector<TPointF> points;
        bool closed = false;
    };

    TFillRule fillRule = TFillRule::Alternate;

    const std::vector<Figure>& Figures() const { return figures_; }
    bool Empty() const { return figures_.empty(); }

    TPath& MoveTo(TPointF point);
    // These two go on from the end of the open figure, or start one.
    TPath& LineTo(TPointF point);
    TPath& ArcTo(const TRectF& ellipse, float startAngle, float sweepAngle);
    TPath& Close();

    // Each adds a closed figure.
    TPath& AddPolygon(std::span<const TPoint> points);
    TPath& AddPolygon(std::span<const TPointF> points);
    TPath& AddRect(const TRectF& rect);
    TPath& AddRoundRect(const TRectF& rect, TSizeF cornerDiameters);
    TPath& AddEllipse(const TRectF& ellipse);
    TPath& AddPie(const TRectF& ellipse, float startAngle, float sweepAngle);

    TRectF Bounds() const;
    // Every figure counts as closed.
    bool Contains(TPointF point) const;
    // Whether a round pen of that width, drawn along the figures, covers the point.
    bool StrokeContains(TPointF point, float width) const;

private:
    std::vector<Figure> figures_;
};

// Where the ray from the centre at that angle meets the ellipse.
TPointF PointOnEllipse(const TRectF& ellipse, float angle);

struct TArcAngles {
    float start = 0;
    float sweep = 0;
};

// The arc that runs anticlockwise from the ray through `from` to the ray through `to`; whole when they coincide.
TArcAngles AnglesOfRadials(const TRectF& ellipse, TPoint from, TPoint to);

TRectF BoundsOf(std::span<const TPointF> points);

}  // namespace velmora
