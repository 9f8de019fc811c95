#include "desktop/designer/graphics/mimic_graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/designer/base/design_utils.h"

namespace velmora {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kAxisNear = 0.001;
constexpr double kCollinear = 0.02;
constexpr double kArcStep = 0.08726646259971647;  // 5 degrees
constexpr double kTangentsApart = 2;
constexpr double kZeroAxis = 1e-5;

double Wrapped(double angle) {
    if (std::fabs(angle) > kPi) angle += angle > 0 ? -2 * kPi : 2 * kPi;
    return angle;
}

TPoint Rounded(TPointF point) {
    return {RoundOutward(point.x), RoundOutward(point.y)};
}

TPoint Rounded(double x, double y) {
    return {RoundOutward(x), RoundOutward(y)};
}

// A point of the local frame at `anchor` whose x axis points along `angle`.
TPointF FromLocal(TPointF anchor, double angle, double x, double y) {
    const double radius = std::hypot(x, y);
    const double turned = DirectionAngle(x, y) + angle;
    return {static_cast<float>(anchor.x + radius * std::cos(turned)),
            static_cast<float>(anchor.y + radius * std::sin(turned))};
}

template <std::size_t N>
std::array<TPoint, N> RoundedPoints(const LineTipRec& tip, std::array<int, N> indexes) {
    std::array<TPoint, N> points;
    for (std::size_t i = 0; i < N; ++i) points[i] = Rounded(tip.points[indexes[i]]);
    return points;
}

std::span<const TPoint> ArcOf(const LineSegmentRec& segment) {
    return std::span{segment.arcPoints}.first(static_cast<std::size_t>(std::clamp(segment.arcCount, 0, kMaxArcPoints)));
}

bool DrawnKind(const LineTipRec& tip) {
    return tip.kind >= TLineTip::ltOpenArrow && tip.kind <= TLineTip::ltPoint;
}

}  // namespace

TRect PlacePicture(const TRect& outer, TSize picture, TDrawImageStyle style, TPlace place) {
    if (static_cast<int>(place) > static_cast<int>(TPlace::pBottomRight)) return outer;
    const int column = PlaceColumn(place);
    const int row = PlaceRow(place);
    const auto placeX = [&](TRect rect) {
        const int w = picture.width;
        rect.left = column == 0 ? outer.left : column == 1 ? RectCenterX(outer) - w / 2 : outer.right - w;
        rect.right = rect.left + w;
        return rect;
    };
    const auto placeY = [&](TRect rect) {
        const int h = picture.height;
        rect.top = row == 0 ? outer.top : row == 1 ? RectCenterY(outer) - h / 2 : outer.bottom - h;
        rect.bottom = rect.top + h;
        return rect;
    };
    switch (style) {
        case TDrawImageStyle::disSingle: return placeY(placeX(outer));
        case TDrawImageStyle::disStretchHorz:
        case TDrawImageStyle::disTileHorz: return placeY(outer);
        case TDrawImageStyle::disStretchVert:
        case TDrawImageStyle::disTileVert: return placeX(outer);
        default: return outer;
    }
}

TColor MidColor(TColor first, TColor second, bool equalWithWhite) {
    const TRgb a = ColorToRGB(first);
    TRgb b = ColorToRGB(second);
    if (equalWithWhite && a == b) b = {255, 255, 255};
    const auto mid = [](int x, int y) { return static_cast<std::uint8_t>(RoundOutward(x + (y - x) / 2.0)); };
    return RgbColor(mid(a.red, b.red), mid(a.green, b.green), mid(a.blue, b.blue));
}

void DrawRectGradient(TCanvas& canvas, const TRect& rect, TColor color1, TGradientKind kind, TColor color2) {
    const TMesh mesh = BuildGradientMesh(kind, rect, color1, color2);
    if (!mesh.Empty()) canvas.GradientFill(mesh);
}

double PointDistance(TPointF a, TPointF b) {
    const long double dx = static_cast<long double>(b.x) - a.x;
    const long double dy = static_cast<long double>(b.y) - a.y;
    return static_cast<double>(std::sqrt(dy * dy + dx * dx));
}

int PointQuadrant(double y, double x) {
    if (x >= 0) return y >= 0 ? 1 : 4;
    return y >= 0 ? 2 : 3;
}

double DirectionAngle(double x, double y) {
    if (std::fabs(y) < kAxisNear) return x < 0 ? kPi : 0;
    if (std::fabs(x) < kAxisNear) return y < 0 ? 3 * kPi / 2 : kPi / 2;
    static constexpr double kQuadrantTurn[] = {0, kPi, kPi, 2 * kPi};
    return std::atan(y / x) + kQuadrantTurn[PointQuadrant(y, x) - 1];
}

void CalcLineTip(const LineSegmentRec& segment, int lineWidth, int tipSize, bool atStart, LineTipRec& tip) {
    tip.points = {};
    if (tip.kind == TLineTip::ltNone) return;
    const TPointF start{static_cast<float>(segment.x1), static_cast<float>(segment.y1)};
    const TPointF end{static_cast<float>(segment.x2), static_cast<float>(segment.y2)};
    const TPointF anchor = atStart ? end : start;
    const TPointF point = atStart ? start : end;
    const double o = DirectionAngle(point.x - anchor.x, point.y - anchor.y);
    const double e = lineWidth / 2.0 + tipSize;
    const double l = segment.length;
    switch (tip.kind) {
        case TLineTip::ltOpenArrow:
        case TLineTip::ltClosedArrow:
            tip.points[0] = FromLocal(anchor, o, l - 2 * e, e);
            tip.points[1] = point;
            tip.points[2] = FromLocal(anchor, o, l - 2 * e, -e);
            break;
        case TLineTip::ltRect:
            tip.points[0] = point;
            tip.points[1] = FromLocal(anchor, o, l - e, e);
            tip.points[2] = FromLocal(anchor, o, l + e, e);
            tip.points[3] = FromLocal(anchor, o, l + e, -e);
            tip.points[4] = FromLocal(anchor, o, l - e, -e);
            break;
        case TLineTip::ltPoint: {
            const auto reach = static_cast<float>(e);
            tip.points[0] = point;
            tip.points[1] = {point.x - reach, point.y - reach};
            tip.points[2] = {point.x + reach, point.y + reach};
            break;
        }
        default: break;
    }
}

void CalcLineCoupling(LineSegmentRec& first, const LineSegmentRec& second, double radius, int steps,
                      bool skipCollinear) {
    first.hasCoupling = false;
    first.arcCount = 0;
    first.arcPoints = {};
    if (first.length < 1 || second.length < 1) return;
    const double cx = first.x2;
    const double cy = first.y2;
    const double h = DirectionAngle(first.x1 - cx, first.y1 - cy);
    const double t = DirectionAngle(second.x2 - second.x1, second.y2 - second.y1);
    if (skipCollinear && (std::fabs(h - t) < kCollinear || std::fabs(h - t - kPi) < kCollinear)) return;
    const double a = Wrapped(t - h) / 2;
    const double beta = kPi / 2 - std::fabs(a);
    double d = std::tan(beta) * radius;
    const double limit = std::min(first.length, second.length) / 2;
    double rho = radius;
    if (d > limit) {
        rho = limit / std::tan(beta);
        d = std::tan(beta) * rho;
    }
    first.arcRadius = rho;
    const double centreDistance = std::sqrt(d * d + rho * rho);
    const double centreX = cx + centreDistance * std::cos(h + a);
    const double centreY = cy + centreDistance * std::sin(h + a);
    first.arcCentreX = static_cast<float>(centreX);
    first.arcCentreY = static_cast<float>(centreY);
    const double t1x = cx + d * std::cos(h), t1y = cy + d * std::sin(h);
    const double t2x = cx + d * std::cos(t), t2y = cy + d * std::sin(t);
    if (std::fabs(t1x - t2x) < kTangentsApart && std::fabs(t1y - t2y) < kTangentsApart) return;
    first.hasCoupling = true;
    const double k = DirectionAngle(t1x - centreX, t1y - centreY);
    const double sweep = Wrapped(DirectionAngle(t2x - centreX, t2y - centreY) - k);
    double step = 0;
    int count = 0;
    if (steps > 0) {
        count = steps + 1;
        step = sweep / steps;
    } else {
        step = std::copysign(kArcStep, sweep);
        const int whole = static_cast<int>(std::trunc(std::fabs(sweep / step)));
        count = whole == 0 ? 2 : whole + 1;
    }
    // The record has room for 36 points; an arc that would need more ends there.
    count = std::min(count, kMaxArcPoints);
    first.arcCount = count;
    first.arcPoints[0] = Rounded(t1x, t1y);
    for (int i = 1; i < count - 1; ++i) {
        const double angle = k + i * step;
        if (steps == 0 && (step > 0 ? angle >= k + sweep : angle <= k + sweep)) {
            first.arcCount = count = i + 1;
            break;
        }
        first.arcPoints[i] = Rounded(centreX + rho * std::cos(angle), centreY + rho * std::sin(angle));
    }
    first.arcPoints[count - 1] = Rounded(t2x, t2y);
}

void DrawLineTip(TCanvas& canvas, const LineTipRec& tip, TColor fillColor) {
    if (!DrawnKind(tip)) return;
    const TCanvas::InkScope ink{canvas};
    canvas.brush.color = fillColor;
    canvas.brush.style = TBrushStyle::bsSolid;
    switch (tip.kind) {
        case TLineTip::ltOpenArrow: {
            const auto p = RoundedPoints<3>(tip, {0, 1, 2});
            canvas.Line(p[0], p[1]);
            canvas.Line(p[2], p[1]);
            break;
        }
        case TLineTip::ltClosedArrow: canvas.Polygon(RoundedPoints<3>(tip, {0, 1, 2})); break;
        case TLineTip::ltRect: canvas.Polygon(RoundedPoints<4>(tip, {1, 2, 3, 4})); break;
        default: {
            const auto p = RoundedPoints<2>(tip, {1, 2});
            canvas.Ellipse({p[0].x, p[0].y, p[1].x, p[1].y});
            break;
        }
    }
}

void DrawLineTipSmooth(TCanvas& canvas, const LineTipRec& tip, TColor fillColor) {
    if (!DrawnKind(tip)) return;
    const TCanvas::InkScope ink{canvas};
    canvas.pen.style = TPenStyle::psSolid;  // a dashed line has solid tips
    canvas.brush = TBrush{.color = fillColor};
    const auto& p = tip.points;
    switch (tip.kind) {
        case TLineTip::ltOpenArrow: {
            canvas.brush = kNoBrush;
            const TPointF points[] = {p[0], p[1], p[2]};
            canvas.SmoothPolyline(points);
            break;
        }
        case TLineTip::ltClosedArrow: {
            const TPointF points[] = {p[0], p[1], p[2]};
            canvas.SmoothPolygon(points);
            break;
        }
        case TLineTip::ltRect: {
            const TPointF points[] = {p[1], p[2], p[3], p[4]};
            canvas.SmoothPolygon(points);
            break;
        }
        default: canvas.SmoothEllipse({p[1].x, p[1].y, p[2].x, p[2].y}); break;
    }
}

void DrawCoupling(TCanvas& canvas, const LineSegmentRec& segment) {
    if (segment.hasCoupling) canvas.Polyline(ArcOf(segment));
}

void DrawCouplingSmooth(TCanvas& canvas, const LineSegmentRec& segment) {
    if (segment.hasCoupling) canvas.SmoothPolyline(ArcOf(segment));
}

void DrawLineSegment(TCanvas& canvas, const LineSegmentRec& segment, const LineTipRec* startTip,
                     const LineTipRec* endTip, TColor fillColor) {
    canvas.Line({segment.x1, segment.y1}, {segment.x2, segment.y2});
    if (startTip != nullptr) DrawLineTip(canvas, *startTip, fillColor);
    if (endTip != nullptr) DrawLineTip(canvas, *endTip, fillColor);
    DrawCoupling(canvas, segment);
}

void DrawLineSegmentSmooth(TCanvas& canvas, const LineSegmentRec& segment, const LineTipRec* startTip,
                           const LineTipRec* endTip, TColor fillColor) {
    canvas.SmoothLine(ToFloat(TPoint{segment.x1, segment.y1}), ToFloat(TPoint{segment.x2, segment.y2}));
    if (startTip != nullptr) DrawLineTipSmooth(canvas, *startTip, fillColor);
    if (endTip != nullptr) DrawLineTipSmooth(canvas, *endTip, fillColor);
    DrawCouplingSmooth(canvas, segment);
}

void DrawLineTipSample(TCanvas& canvas, TPoint p, TPoint q, TLineTip kind, int lineWidth, int tipSize, bool atStart,
                       TColor fillColor) {
    LineSegmentRec segment{.x1 = p.x, .y1 = p.y, .x2 = q.x, .y2 = q.y};
    segment.length = PointDistance(ToFloat(p), ToFloat(q));
    LineTipRec tip{.kind = kind};
    CalcLineTip(segment, lineWidth, tipSize, atStart, tip);
    DrawLineTip(canvas, tip, fillColor);
}

void EllipsePoints(int thickness, TPointF& outer, TPointF& inner, double b, double a, double angle) {
    constexpr double kFull = 360;
    angle -= kFull * std::trunc(angle / kFull);
    if (angle < 0) angle += kFull;
    const double innerA = a - thickness;
    const double innerB = b - thickness;
    if (angle == 90 || angle == 270) {
        const double sign = angle == 90 ? 1 : -1;
        outer = {0, static_cast<float>(sign * b)};
        inner = {0, static_cast<float>(sign * innerB)};
        return;
    }
    const double tau = std::tan(angle * kPi / 180);
    const auto pointOf = [&](double semiA, double semiB) -> TPointF {
        double x = 0;
        if (std::fabs(semiA) >= kZeroAxis) {
            const double q = (semiB / semiA) * (semiB / semiA) + tau * tau;
            x = std::sqrt(4 * semiB * semiB * q) / 2 / q;
            if (angle > 90 && angle < 270) x = -x;
        }
        return {static_cast<float>(x), static_cast<float>(tau * x)};
    };
    outer = pointOf(a, b);
    inner = pointOf(innerA, innerB);
}

}  // namespace velmora
