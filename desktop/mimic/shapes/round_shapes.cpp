#include "desktop/mimic/shapes/round_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/shapes/lines.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/region.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr double kWholeTurn = 360;
constexpr double kHalfTurn = 180;
constexpr double kQuarterTurn = 90;
constexpr double kAngleNoise = 0.001;
constexpr double kLeastSweep = 0.6;
constexpr int kOutlineSteps = 36;
constexpr int kHitBandExtra = 4;
constexpr int kDefaultSide = 100;
// More corners than this draw no other picture, and would only cost memory and time.
constexpr int kMostTops = 10000;

double Radians(double degrees) {
    return degrees * std::numbers::pi / kHalfTurn;
}

TPoint OnEllipse(TPoint centre, double rx, double ry, double degrees) {
    const double a = Radians(degrees);
    return {RoundOutward(centre.x + rx * std::cos(a)), RoundOutward(centre.y - ry * std::sin(a))};
}

bool Intersect(const TRect& a, const TRectF& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

bool PolylineMeetsRect(std::span<const TPoint> points, bool closed, const TRect& rect) {
    const std::size_t count = points.size();
    if (count == 1) return rect.Contains(points[0]);
    const std::size_t edges = count < 2 ? 0 : (closed ? count : count - 1);
    for (std::size_t i = 0; i < edges; ++i) {
        if (ClipLineToRect(rect, points[i], points[(i + 1) % count])) return true;
    }
    return false;
}

// TMsRotatePrimitive

VELMORA_DESCRIBE(TMsRotatePrimitive) {
    c.Redeclare("ParentColor").Default(false);
    c.Property("Square", &TMsRotatePrimitive::Square, &TMsRotatePrimitive::SetSquare).Default(false);
}

TMsRotatePrimitive::TMsRotatePrimitive() {
    lineVariant_ = 7;
    fillVariant_ = 63;
    SetDefaultRect({0, 0, kDefaultSide, kDefaultSide}, true);
}

double TMsRotatePrimitive::ReduceAngle(double angle) {
    return angle - std::trunc(angle / kWholeTurn) * kWholeTurn;
}

void TMsRotatePrimitive::SetAngle(double& field, double angle) {
    if (!std::isfinite(angle) || std::fabs(angle - field) <= kAngleNoise) return;
    field = ReduceAngle(angle);
    Reshaped();
}

void TMsRotatePrimitive::Reshaped() {
    RecalcShape();
    Invalidate();
}

void TMsRotatePrimitive::SetSquare(bool square) {
    if (square == square_) return;
    if (square) {
        const TRect rect = OrigSize().OrigRect();
        const int side = std::min(rect.Width(), rect.Height());
        SetOrigRect(TRect::At(rect.TopLeft(), {side, side}));
    }
    square_ = square;
    Reshaped();
}

int TMsRotatePrimitive::ScaledLineWidth() const {
    const int width = RoundOutward(LineWidth() * OrigSize().Scale());
    return width < 2 ? 1 : width;
}

void TMsRotatePrimitive::SetOrigRect(const TRect& rect) {
    Inherited::SetOrigRect(rect);
    square_ = false;
    Reshaped();
}

void TMsRotatePrimitive::SetScale(double value) {
    Inherited::SetScale(value);
    Reshaped();
}

void TMsRotatePrimitive::SetFillStyle(TBrushStyle style) {
    Inherited::SetFillStyle(style);
    Reshaped();
}

void TMsRotatePrimitive::SetLineWidth(int width) {
    Inherited::SetLineWidth(width);
    Reshaped();
}

void TMsRotatePrimitive::Loaded() {
    Inherited::Loaded();
    RecalcShape();
}

void TMsRotatePrimitive::OrigRectChanged() {
    Inherited::OrigRectChanged();
    RecalcShape();
}

void TMsRotatePrimitive::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), HintCaption());
}

const TRegion* TMsRotatePrimitive::GetPenHandle() {
    if (!hitRegion_ && !OutlinePoints().empty()) hitRegion_ = TRegion::Filled(HitPath());
    return Inherited::GetPenHandle();
}

bool TMsRotatePrimitive::ContainsPoint(TPoint point) {
    if (!Filled()) return false;
    const TRegion* const region = GetPenHandle();
    return region != nullptr && region->Contains(point);
}

bool TMsRotatePrimitive::ContainsPointExtra(TPoint point) {
    return !Filled() && NearOutline(OutlinePoints(), OutlineClosed(), OutlineTolerance(ScaledLineWidth()), point);
}

bool TMsRotatePrimitive::IntersectsRect(const TRect& rect) {
    if (!Filled()) return false;
    const TRect local = rect.Moved(-Left(), -Top());
    const TRegion* const region = GetPenHandle();
    if (region == nullptr || !Intersect(local, region->Bounds())) return false;
    return region->Contains(local.TopLeft()) || PolylineMeetsRect(OutlinePoints(), OutlineClosed(), local);
}

bool TMsRotatePrimitive::IntersectsRectExtra(const TRect& rect) {
    return !Filled() && PolylineMeetsRect(OutlinePoints(), OutlineClosed(), rect.Moved(-Left(), -Top()));
}

void TMsRotatePrimitive::PaintFill(TCanvas& canvas, TPath shape) {
    const TCanvas::ClipScope clip{canvas};
    canvas.IntersectClip(std::move(shape));
    if (canvas.ClipRect().Empty()) return;
    if (GradientKind() != TGradientKind::gkNone) {
        PaintGradient(canvas);
    } else {
        FillElementRect(canvas, FillStyle(), FillColor(), ClientRect(), FillPatternColor());
    }
}

// TMsCircus

VELMORA_DESCRIBE(TMsCircus) {}

VELMORA_DESCRIBE(TMsCircle) {}

VELMORA_DESCRIBE(TMsArc) {
    using T = TMsArc;
    // An arc shows no fill: its fill stays solid, which makes its hit test the band along the arc.
    for (const std::string_view name :
         {"FillColor", "FillStyle", "GradientKind", "GradientColor1", "GradientColor2", "ParentColor"}) {
        c.Redeclare(name).Stored(false);
    }
    c.Property("StartAngle", &T::StartAngle, &T::SetStartAngle).Default(0.0);
    c.Property("SweepAngle", &T::SweepAngle, &T::SetSweepAngle).Default(kQuarterTurn);
}

VELMORA_DESCRIBE(TMsSector) {
    using T = TMsSector;
    c.Property("StartAngle", &T::StartAngle, &T::SetStartAngle).Default(0.0);
    c.Property("SweepAngle", &T::SweepAngle, &T::SetSweepAngle).Default(kQuarterTurn);
}

TMsCircus::TMsCircus(Shape shape) : shape_{shape} {}

void TMsCircus::RecalcShape() {
    Inherited::RecalcShape();
    const int width = Width();
    const int height = Height();
    centre_ = {width / 2, height / 2};
    halfSize_ = {width / 2.0F, height / 2.0F};
    const int r = std::min(width / 2, height / 2);
    const double first = RotateAngle() + StartAngle();
    arcStart_ = OnEllipse(centre_, r, r, first);
    arcEnd_ = OnEllipse(centre_, r, r, first + SweepAngle());
    double rx = halfSize_.x;
    double ry = halfSize_.y;
    if (Square()) rx = ry = std::min(rx, ry);
    outline_.clear();
    for (int i = 0; i <= kOutlineSteps; ++i) {
        const double angle =
            shape_ == Shape::Ellipse ? kWholeTurn * i / kOutlineSteps : StartAngle() + i * SweepAngle() / kOutlineSteps;
        outline_.push_back(OnEllipse(centre_, rx, ry, angle));
    }
    if (shape_ == Shape::Sector) {
        outline_.push_back(centre_);
        outline_.push_back(outline_.front());
    }
}

TRectF TMsCircus::ShapeRect() const {
    if (!Square()) return {0, 0, static_cast<float>(Width()), static_cast<float>(Height())};
    const float radius = std::min(Width(), Height()) / 2.0F;
    return TRectF{centre_.x - radius, centre_.y - radius, centre_.x + radius, centre_.y + radius};
}

TRect TMsCircus::FillRect() const {
    if (!Square()) return ClientRect();
    const int radius = std::min(Height() / 2, Width() / 2) - ScaledLineWidth() / 2;
    return {centre_.x - radius, centre_.y - radius, centre_.x + radius, centre_.y + radius};
}

TPath TMsCircus::HitPath() const {
    TPath path;
    if (shape_ != Shape::Arc) {
        path.fillRule = TFillRule::Winding;
        path.AddPolygon(outline_);
        return path;
    }
    // The band between the arc and the same arc moved in by the band's width: the radii fall out of the pair.
    const auto band = static_cast<float>(std::max(1, RoundOutward((LineWidth() + kHitBandExtra) * OrigSize().Scale())));
    const TRectF outer = ShapeRect();
    TRectF inner{outer.left + band, outer.top + band, outer.right - band, outer.bottom - band};
    if (inner.right < inner.left || inner.bottom < inner.top) inner = TRectF::At(outer.Center(), {0, 0});
    const auto start = static_cast<float>(-(RotateAngle() + StartAngle()));
    const auto sweep = static_cast<float>(-SweepAngle());
    path.AddPie(outer, start, sweep);
    path.AddPie(inner, start, sweep);
    return path;
}

void TMsCircus::Flip(TFlipType flip) {
    if (shape_ == Shape::Ellipse || flip == TFlipType::fNone) return;
    const double mirror = flip == TFlipType::fHorz ? kHalfTurn : kWholeTurn;
    SetStartAngle(ReduceAngle(mirror - StartAngle()));
    SetSweepAngle(-SweepAngle());
    Reshaped();
}

void TMsCircus::Rotate(TRotateType rotate) {
    if (shape_ == Shape::Ellipse || rotate == TRotateType::rNone) return;
    SetStartAngle(ReduceAngle(StartAngle() + (rotate == TRotateType::rClockWise ? -kQuarterTurn : kQuarterTurn)));
    Reshaped();
}

TElementParamKinds TMsCircus::GetParamKinds() {
    const TElementParamKinds kinds = Inherited::GetParamKinds() | param_kind::kLine;
    return shape_ == Shape::Arc ? kinds : kinds | param_kind::kFill;
}

std::string_view TMsCircus::HintCaption() const {
    switch (shape_) {
        case Shape::Arc: return "Дуга"_cp;
        case Shape::Sector: return "Сектор"_cp;
        default: return "Эллипс"_cp;
    }
}

void TMsCircus::Paint(TCanvas& canvas) {
    if (std::fabs(SweepAngle()) >= kLeastSweep) {
        if (shape_ != Shape::Arc) {
            TPath fill;
            const TRectF rect = ToFloat(FillRect());
            if (shape_ == Shape::Sector) {
                fill.AddPie(rect, static_cast<float>(-(RotateAngle() + StartAngle())),
                            static_cast<float>(-SweepAngle()));
            } else {
                fill.AddEllipse(rect);
            }
            PaintFill(canvas, std::move(fill));
        }
        PaintOutline(canvas);
    }
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

void TMsCircus::PaintOutline(TCanvas& canvas) {
    if (LineStyle() == TPenStyle::psClear) return;
    const TCanvas::InkScope ink{canvas};
    canvas.brush = kNoBrush;
    const auto width = static_cast<float>(Width());
    const auto height = static_cast<float>(Height());
    if (SmoothEdges()) {
        const float w = std::max(1.0F, static_cast<float>(LineWidth() * OrigSize().Scale()));
        const float rho = std::min(height / 2, width / 2) - w / 2;
        const TRectF rect = Square()
                                ? TRectF{width / 2 - rho, height / 2 - rho, width / 2 + rho - 1, height / 2 + rho - 1}
                                : TRectF{w / 2, w / 2, width - w / 2 - 1, height - w / 2 - 1};
        canvas.pen = CreateGPPen(LineStyle(), LineColor(), std::max(1, static_cast<int>(std::lround(w))));
        const auto start = static_cast<float>(-StartAngle());
        const auto sweep = static_cast<float>(-SweepAngle());
        switch (shape_) {
            case Shape::Arc: canvas.SmoothArc(rect, start, sweep); break;
            case Shape::Sector: canvas.SmoothPie(rect, start, sweep); break;
            default: canvas.SmoothEllipse(rect); break;
        }
        return;
    }
    const auto pen = CreateFlatLinePen(LineStyle(), LineColor(), ScaledLineWidth());
    if (!pen) return;
    canvas.pen = *pen;
    const int inset = ScaledLineWidth() / 2;
    const TRect rect = Square() ? FillRect() : TRect{inset, inset, Width() - inset, Height() - inset};
    // The canvas runs arcs anticlockwise: a negative sweep runs from the end back to the start.
    const bool clockwise = SweepAngle() < 0;
    const TPoint from = clockwise ? arcEnd_ : arcStart_;
    const TPoint to = clockwise ? arcStart_ : arcEnd_;
    switch (shape_) {
        case Shape::Arc: canvas.Arc(rect, from, to); break;
        case Shape::Sector: canvas.Pie(rect, from, to); break;
        default: canvas.Ellipse(rect); break;
    }
}

// TMsRegularPolygon

VELMORA_DESCRIBE(TMsRegularPolygon) {
    using T = TMsRegularPolygon;
    c.Property("RotateAngle", &T::RotateAngle, &T::SetRotateAngle).Default(kQuarterTurn);
    c.Property("Kind", &T::Kind, &T::SetKind).Default(TRegularKind::rkPolygon);
    c.Property("TopCount", &T::TopCount, &T::SetTopCount).Default(5);
    c.Property("InOutRelation", &T::InOutRelation, &T::SetInOutRelation).Default(0.4);
}

TMsRegularPolygon::TMsRegularPolygon() {
    SetRotateAngle(kQuarterTurn);
}

void TMsRegularPolygon::SetKind(TRegularKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    Reshaped();
}

void TMsRegularPolygon::SetTopCount(int count) {
    if (count < 3 || count > kMostTops || count == topCount_) return;
    topCount_ = count;
    Reshaped();
}

void TMsRegularPolygon::SetInOutRelation(double relation) {
    if (!(relation >= 0 && relation <= 1) || relation == inOutRelation_) return;
    inOutRelation_ = relation;
    Reshaped();
}

void TMsRegularPolygon::RecalcShape() {
    Inherited::RecalcShape();
    const TPoint centre{Width() / 2, Height() / 2};
    int rx = centre.x;
    int ry = centre.y;
    if (Square()) rx = ry = std::min(rx, ry);
    vertices_.clear();
    if (kind_ == TRegularKind::rkPolygon) {
        const int inset = ScaledLineWidth() / 2;
        for (int k = 0; k < topCount_; ++k) {
            vertices_.push_back(OnEllipse(centre, rx - inset, ry - inset, kWholeTurn * k / topCount_ + RotateAngle()));
        }
        return;
    }
    // A star's inset is the unscaled width; its inner corners lie on the radii times the relation.
    const int inset = LineWidth() / 2;
    for (int k = 0; k < 2 * topCount_; ++k) {
        const double factor = k % 2 == 0 ? 1 : inOutRelation_;
        vertices_.push_back(
            OnEllipse(centre, (rx - inset) * factor, (ry - inset) * factor, kHalfTurn * k / topCount_ + RotateAngle()));
    }
}

void TMsRegularPolygon::Flip(TFlipType flip) {
    if (flip == TFlipType::fNone) return;
    SetRotateAngle((flip == TFlipType::fHorz ? kHalfTurn : kWholeTurn) - RotateAngle());
}

void TMsRegularPolygon::Rotate(TRotateType rotate) {
    if (rotate == TRotateType::rNone) return;
    SetRotateAngle(RotateAngle() + (rotate == TRotateType::rClockWise ? -kQuarterTurn : kQuarterTurn));
}

TPath TMsRegularPolygon::HitPath() const {
    TPath path;
    path.fillRule = TFillRule::Winding;
    path.AddPolygon(vertices_);
    return path;
}

TElementParamKinds TMsRegularPolygon::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kLine | param_kind::kFill;
}

std::string_view TMsRegularPolygon::HintCaption() const {
    return "Многоугольник"_cp;
}

void TMsRegularPolygon::Paint(TCanvas& canvas) {
    if (!vertices_.empty()) PaintFill(canvas, HitPath());
    if (LineStyle() != TPenStyle::psClear && !vertices_.empty()) {
        const TCanvas::InkScope ink{canvas};
        canvas.brush = kNoBrush;
        if (SmoothEdges()) {
            canvas.pen = CreateGPPen(LineStyle(), LineColor(), ScaledLineWidth());
            canvas.SmoothPolygon(vertices_);
        } else if (const auto pen = CreateFlatLinePen(LineStyle(), LineColor(), ScaledLineWidth())) {
            canvas.pen = *pen;
            canvas.Polygon(vertices_);
        }
    }
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

void DragRoundShapeOutline(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface) {
    const TPoint origin = (element.Parent() != nullptr ? element.Parent()->MapTo(surface, {}) : TPoint{}) +
                          element.BoundsRect().TopLeft();
    const TPoint offset = origin + TPoint{dx, dy};
    const TCanvas::InkScope ink{canvas};
    canvas.brush = kNoBrush;
    if (auto* const polygon = dynamic_cast<TMsRegularPolygon*>(&element)) {
        const std::vector<TPoint>& points = polygon->Vertices();
        const TRect clip = canvas.ClipRect();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint a = points[i] + offset;
            const TPoint b = points[(i + 1) % points.size()] + offset;
            if (clip.Contains(a) || clip.Contains(b)) canvas.Line(a, b);
        }
        return;
    }
    auto* const shape = dynamic_cast<TMsCircus*>(&element);
    if (shape == nullptr) return;
    TRect rect = TRect::At({}, element.BoundsRect().Size());
    if (shape->Square()) {
        const int radius = std::min(rect.Width(), rect.Height()) / 2;
        rect = {shape->Centre().x - radius, shape->Centre().y - radius, shape->Centre().x + radius,
                shape->Centre().y + radius};
    }
    rect = rect.Moved(offset);
    const bool clockwise = shape->SweepAngle() < 0;
    const TPoint from = (clockwise ? shape->ArcEnd() : shape->ArcStart()) + offset;
    const TPoint to = (clockwise ? shape->ArcStart() : shape->ArcEnd()) + offset;
    switch (shape->Kind()) {
        case TMsCircus::Shape::Arc: canvas.Arc(rect, from, to); break;
        case TMsCircus::Shape::Sector: canvas.Pie(rect, from, to); break;
        default: canvas.Ellipse(rect); break;
    }
}

}  // namespace velmora
