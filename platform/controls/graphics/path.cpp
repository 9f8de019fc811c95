#include "platform/controls/graphics/path.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr float kFullTurn = 360;
constexpr float kQuarterTurn = 90;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kFlatness = 0.02;  // how far a piece may lie from its curve, in pixels
constexpr int kMaxArcPieces = 1024;

// The ellipse is (a cos t, b sin t); this is the t of the point at a true angle. It grows with the angle without jumps.
double ParameterOf(const TRectF& ellipse, double degrees) {
    const double angle = degrees * kRadiansPerDegree;
    const double parameter = std::atan2(ellipse.Width() * std::sin(angle), ellipse.Height() * std::cos(angle));
    return angle + std::remainder(parameter - angle, 2 * std::numbers::pi);
}

TPointF PointAt(const TRectF& ellipse, double parameter) {
    return ellipse.Center() + TPointF{static_cast<float>(ellipse.Width() / 2 * std::cos(parameter)),
                                      static_cast<float>(ellipse.Height() / 2 * std::sin(parameter))};
}

int PieceCount(const TRectF& ellipse, double sweep) {
    const double radius = std::max({ellipse.Width(), ellipse.Height(), 1.0F}) / 2;
    const double step = 2 * std::acos(1 - kFlatness / radius);
    return std::clamp(TruncateClamped<int>(std::ceil(std::abs(sweep) / step)), 1, kMaxArcPieces);
}

double DistanceToPiece(TPointF point, TPointF from, TPointF to) {
    const TPointF piece = to - from;
    const TPointF offset = point - from;
    const double squaredLength = double{piece.x} * piece.x + double{piece.y} * piece.y;
    const double projection = double{offset.x} * piece.x + double{offset.y} * piece.y;
    const double along = squaredLength > 0 ? std::clamp(projection / squaredLength, 0.0, 1.0) : 0;
    return std::hypot(offset.x - along * piece.x, offset.y - along * piece.y);
}

// 1 or -1 when the piece crosses the ray that runs from the point to the right, by its direction.
int Crossing(TPointF point, TPointF from, TPointF to) {
    if ((from.y <= point.y) == (to.y <= point.y)) return 0;
    const double x = from.x + double{point.y - from.y} * (to.x - from.x) / (to.y - from.y);
    if (x <= point.x) return 0;
    return to.y > from.y ? 1 : -1;
}

}  // namespace

TPath& TPath::MoveTo(TPointF point) {
    figures_.push_back({.points = {point}});
    return *this;
}

TPath& TPath::LineTo(TPointF point) {
    if (figures_.empty() || figures_.back().closed) return MoveTo(point);
    figures_.back().points.push_back(point);
    return *this;
}

TPath& TPath::ArcTo(const TRectF& ellipse, float startAngle, float sweepAngle) {
    const TRectF box = ellipse.Normalized();
    const double first = ParameterOf(box, startAngle);
    const double sweep = ParameterOf(box, double{startAngle} + std::clamp(sweepAngle, -kFullTurn, kFullTurn)) - first;
    const int pieces = PieceCount(box, sweep);
    for (int i = 0; i <= pieces; ++i) LineTo(PointAt(box, first + sweep * i / pieces));
    return *this;
}

TPath& TPath::Close() {
    if (!figures_.empty()) figures_.back().closed = true;
    return *this;
}

TPath& TPath::AddPolygon(std::span<const TPoint> points) {
    std::vector<TPointF> converted;
    for (const TPoint point : points) converted.push_back(ToFloat(point));
    return AddPolygon(converted);
}

TPath& TPath::AddPolygon(std::span<const TPointF> points) {
    if (!points.empty()) figures_.push_back({.points = {points.begin(), points.end()}, .closed = true});
    return *this;
}

TPath& TPath::AddRect(const TRectF& rect) {
    const TPointF corners[] = {rect.TopLeft(), {rect.right, rect.top}, rect.BottomRight(), {rect.left, rect.bottom}};
    return AddPolygon(corners);
}

TPath& TPath::AddRoundRect(const TRectF& rect, TSizeF cornerDiameters) {
    const TSizeF corner{std::min(cornerDiameters.width, rect.Width()), std::min(cornerDiameters.height, rect.Height())};
    if (corner.width <= 0 || corner.height <= 0) return AddRect(rect);

    const float right = rect.right - corner.width;
    const float bottom = rect.bottom - corner.height;
    MoveTo({rect.right, rect.bottom - corner.height / 2});
    float angle = 0;
    for (const TPointF place : {TPointF{right, bottom}, {rect.left, bottom}, rect.TopLeft(), {right, rect.top}}) {
        ArcTo(TRectF::At(place, corner), angle, kQuarterTurn);
        angle += kQuarterTurn;
    }
    return Close();
}

TPath& TPath::AddEllipse(const TRectF& ellipse) {
    return MoveTo(PointOnEllipse(ellipse, 0)).ArcTo(ellipse, 0, kFullTurn).Close();
}

TPath& TPath::AddPie(const TRectF& ellipse, float startAngle, float sweepAngle) {
    return MoveTo(ellipse.Center()).ArcTo(ellipse, startAngle, sweepAngle).Close();
}

TRectF TPath::Bounds() const {
    std::vector<TPointF> corners;
    for (const Figure& figure : figures_) {
        const TRectF bounds = BoundsOf(figure.points);
        corners.insert(corners.end(), {bounds.TopLeft(), bounds.BottomRight()});
    }
    return BoundsOf(corners);
}

bool TPath::Contains(TPointF point) const {
    int winding = 0;
    for (const Figure& figure : figures_) {
        TPointF previous = figure.points.back();
        for (const TPointF next : figure.points) winding += Crossing(point, std::exchange(previous, next), next);
    }
    return fillRule == TFillRule::Winding ? winding != 0 : winding % 2 != 0;
}

bool TPath::StrokeContains(TPointF point, float width) const {
    for (const Figure& figure : figures_) {
        TPointF previous = figure.closed ? figure.points.back() : figure.points.front();
        for (const TPointF next : figure.points) {
            if (DistanceToPiece(point, std::exchange(previous, next), next) <= width / 2) return true;
        }
    }
    return false;
}

TPointF PointOnEllipse(const TRectF& ellipse, float angle) {
    const TRectF box = ellipse.Normalized();
    return PointAt(box, ParameterOf(box, angle));
}

TArcAngles AnglesOfRadials(const TRectF& ellipse, TPoint from, TPoint to) {
    const auto angleOf = [&](TPoint point) {
        const TPointF ray = ToFloat(point) - ellipse.Center();
        return static_cast<float>(std::atan2(ray.y, ray.x) / kRadiansPerDegree);
    };
    const float start = angleOf(from);
    const float sweep = angleOf(to) - start;
    return {start, sweep >= 0 ? sweep - kFullTurn : sweep};
}

TRectF BoundsOf(std::span<const TPointF> points) {
    if (points.empty()) return {};
    TRectF bounds = TRectF::At(points.front(), {});
    for (const TPointF point : points) {
        bounds = {std::min(bounds.left, point.x), std::min(bounds.top, point.y), std::max(bounds.right, point.x),
                  std::max(bounds.bottom, point.y)};
    }
    return bounds;
}

}  // namespace velmora
