#include "desktop/mimic/shapes/tubes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/designer/graphics/mimic_graphics.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/shapes/lines.h"
#include "platform/base/exception.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/region.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kAxisNear = 0.001;
constexpr double kSameSlope = 1e-5;
constexpr std::uint8_t kTubeMask =
    TTubeParams::kDiameter | TTubeParams::kCouplingRadius | TTubeParams::kBoundColor | TTubeParams::kCenterColor;
constexpr int kHitExtra = 8;
constexpr int kDefaultSide = 100;
// The largest side that a fitting grows to for its diameter.
constexpr int kMostSide = 1 << 20;

TPoint Rounded(double x, double y) {
    return {RoundOutward(x), RoundOutward(y)};
}

TPointF ToPointF(TPoint point) {
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// Where the line through a and b meets the line through c and d; none for lines of the same slope.
std::optional<TPoint> LineCrossing(TPointF a, TPointF b, TPointF c, TPointF d) {
    const double dx1 = b.x - a.x;
    const double dy1 = b.y - a.y;
    const double dx2 = d.x - c.x;
    const double dy2 = d.y - c.y;
    const bool vertical1 = std::fabs(dx1) < kAxisNear;
    const bool vertical2 = std::fabs(dx2) < kAxisNear;
    if (vertical1 && vertical2) return std::nullopt;
    if (vertical1 || vertical2) {
        const double x = vertical1 ? a.x : c.x;
        const TPointF p = vertical1 ? c : a;
        const double slope = vertical1 ? dy2 / dx2 : dy1 / dx1;
        return Rounded(x, p.y + slope * (x - p.x));
    }
    const double k1 = dy1 / dx1;
    const double k2 = dy2 / dx2;
    if (std::fabs(k1 - k2) < kSameSlope) return std::nullopt;
    const double x = (c.y - a.y + k1 * a.x - k2 * c.x) / (k1 - k2);
    // A horizontal line gives its own y exactly.
    const double y = std::fabs(dy1) < kAxisNear ? a.y : (std::fabs(dy2) < kAxisNear ? c.y : a.y + k1 * (x - a.x));
    return Rounded(x, y);
}

TMeshVertex Vertex(TPoint point, TColor color) {
    return {point.x, point.y, color};
}

// Two half-bands from `from` to `to`: wall 1 to the axis and the axis to wall 2.
void AddBand(std::vector<TMeshVertex>& vertices, const TMsTube::Corners& from, const TMsTube::Corners& to, TColor bound,
             TColor centre) {
    const TMeshVertex as = Vertex(from.axis, centre);
    const TMeshVertex ae = Vertex(to.axis, centre);
    const TMeshVertex w1s = Vertex(from.wall1, bound);
    const TMeshVertex w1e = Vertex(to.wall1, bound);
    const TMeshVertex w2s = Vertex(from.wall2, bound);
    const TMeshVertex w2e = Vertex(to.wall2, bound);
    vertices.insert(vertices.end(), {as, w1s, w1e, as, w1e, ae, w2s, as, ae, w2s, ae, w2e});
}

TMesh MeshOf(std::vector<TMeshVertex> vertices) {
    std::vector<TMeshTriangle> triangles;
    for (int i = 0; i + 2 < static_cast<int>(vertices.size()); i += 3) triangles.push_back({i, i + 1, i + 2});
    return TMesh{std::move(vertices), std::move(triangles)};
}

// The tube record's fields that the element has.
template <class Element>
bool ApplyTubeParams(Element& element, const std::any& value) {
    const auto* const tube = std::any_cast<TTubeParams>(&value);
    if (tube == nullptr) return false;
    element.SetTubeDiameter(tube->diameter);
    if constexpr (requires { element.SetCouplingRadius(0); }) element.SetCouplingRadius(tube->couplingRadius);
    if constexpr (requires { element.SetBranchSide(TBranchSide::isBottom); }) {
        element.SetBranchSide(tube->branchSide);
    }
    element.SetBoundColor(tube->boundColor);
    element.SetCenterColor(tube->centerColor);
    return true;
}

template <class Element>
void ReadTubeRadius(TFiler& filer, Element& element) {
    // Old schemes kept the half of the diameter.
    filer.DefineProperty(
        "TubeRadius",
        [&element](const TValueNode& value) {
            // A radius whose diameter no integer holds is a read error, and like any other is passed over.
            try {
                const std::int64_t diameter = 2 * std::int64_t{value.AsInt()};
                if (diameter >= std::numeric_limits<int>::min() && diameter <= std::numeric_limits<int>::max()) {
                    element.SetTubeDiameter(static_cast<int>(diameter));
                }
            } catch (const Exception&) {
            }
        },
        nullptr, false);
}

}  // namespace

std::string BranchSideCaption(TBranchSide side) {
    static const std::string_view captions[] = {"Слева"_cp, "Сверху"_cp, "Справа"_cp, "Снизу"_cp};
    const auto index = static_cast<std::size_t>(side);
    return index < std::size(captions) ? std::string{captions[index]} : std::string{};
}

TTubeBand ScaledTubeBand(int diameter, double scale) {
    int d = RoundOutward(diameter * scale);
    if (d < 2) d = 1;
    return {d, d / 2, d - d / 2};
}

// TMsTube

VELMORA_DESCRIBE(TMsTube) {
    using T = TMsTube;
    c.Property("TubeDiameter", &T::TubeDiameter, &T::SetTubeDiameter).Default(8);
    c.Property("CouplingRadius", &T::CouplingRadius, &T::SetCouplingRadius).Default(12);
    c.Property("BoundColor", &T::BoundColor, &T::SetBoundColor).Default(kTubeBoundColor);
    c.Property("CenterColor", &T::CenterColor, &T::SetCenterColor).Default(kTubeCenterColor);
    c.Property("ShowAxis", &T::ShowAxis, &T::SetShowAxis).Default(false);
    c.Redeclare("FillStyle").Default(TBrushStyle::bsClear);
    c.Redeclare("ParentColor").Default(false);
}

TMsTube::TMsTube() = default;

void TMsTube::SetTubeDiameter(int diameter) {
    if (diameter < 0 || diameter == diameter_) return;
    diameter_ = diameter;
    UpdateBounds();
    Invalidate();
}

void TMsTube::SetCouplingRadius(int radius) {
    if (radius <= 0 || radius == couplingRadius_) return;
    couplingRadius_ = radius;
    UpdateBounds();
    Invalidate();
}

void TMsTube::SetBoundColor(TColor color) {
    if (SetAndInvalidate(boundColor_, color)) Recolor();
}

void TMsTube::SetCenterColor(TColor color) {
    if (SetAndInvalidate(centerColor_, color)) Recolor();
}

int TMsTube::GetHitAllowance() {
    const int half = diameter_ / 2;
    return BoundedMargin(RoundOutward(OrigSize().Scale() * (half > 2 ? half + 1.0 : 3.0)));
}

void TMsTube::UpdateBounds() {
    Inherited::UpdateBounds();
    Rebuild();
}

void TMsTube::UpdatePoints() {
    Inherited::UpdatePoints();
    Rebuild();
}

void TMsTube::ClearNodes() {
    Inherited::ClearNodes();
    segments_.clear();
}

bool TMsTube::FindSegmentAt(TPoint point, int& first, int& second) {
    first = second = -1;
    const std::vector<TPoint>& points = Points();
    const double tolerance = std::max(diameter_ / 2.0, 2.0);
    for (int i = 0; i + 1 < static_cast<int>(points.size()); ++i) {
        if (!PointNearSegment(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, tolerance, point)) continue;
        first = i;
        second = i + 1;
        return true;
    }
    return false;
}

void TMsTube::Rebuild() {
    segments_.clear();
    ReleasePen();
    const TTubeBand band = ScaledTubeBand(diameter_, OrigSize().Scale());
    const std::vector<TPoint>& points = ScaledPoints();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Segment segment;
        const TPoint p = points[i];
        const TPoint q = points[i + 1];
        segment.length = std::hypot(q.x - p.x, q.y - p.y);
        segment.angle = DirectionAngle(q.x - p.x, q.y - p.y);
        const double nx = std::cos(segment.angle + kPi / 2);
        const double ny = std::sin(segment.angle + kPi / 2);
        const auto corners = [&](TPoint axis) {
            return Corners{Rounded(axis.x + band.h1 * nx, axis.y + band.h1 * ny), axis,
                           Rounded(axis.x - band.h2 * nx, axis.y - band.h2 * ny)};
        };
        segment.start = corners(p);
        segment.end = corners(q);
        segments_.push_back(std::move(segment));
    }
    for (std::size_t k = 0; k + 1 < segments_.size(); ++k) BuildBend(segments_[k], segments_[k + 1], band);
    // A bend cuts both pieces back to its ends.
    for (std::size_t k = 0; k + 1 < segments_.size(); ++k) {
        if (!segments_[k].hasBend) continue;
        segments_[k].end = segments_[k].bend.front();
        segments_[k + 1].start = segments_[k].bend.back();
    }
    Recolor();
}

void TMsTube::BuildBend(Segment& segment, const Segment& next, const TTubeBand& band) {
    const double scale = OrigSize().Scale();
    const double radius = RoundOutward((couplingRadius_ + band.h1) * scale);
    const auto axisOf = [](const Segment& s) {
        LineSegmentRec axis{.x1 = s.start.axis.x, .y1 = s.start.axis.y, .x2 = s.end.axis.x, .y2 = s.end.axis.y};
        axis.length = s.length;
        return axis;
    };
    LineSegmentRec first = axisOf(segment);
    CalcLineCoupling(first, axisOf(next), radius, kBendSteps, false);
    if (!first.hasCoupling || first.arcCount != kBendSteps + 1) return;
    segment.hasBend = true;
    const TPointF centre{first.arcCentreX, first.arcCentreY};
    const double r = first.arcRadius;
    const auto farFromCentre = [&](TPoint point) { return std::hypot(point.x - centre.x, point.y - centre.y); };
    const bool wall2Outside = farFromCentre(segment.end.wall2) > farFromCentre(segment.end.wall1);
    const double r1 = wall2Outside ? r - band.h1 : r + band.h1;
    const double r2 = wall2Outside ? r + band.h2 : r - band.h2;
    const TPoint firstArc = first.arcPoints[0];
    const TPoint lastArc = first.arcPoints[kBendSteps];
    const double phi0 = DirectionAngle(firstArc.x - centre.x, firstArc.y - centre.y);
    double delta = DirectionAngle(lastArc.x - centre.x, lastArc.y - centre.y) - phi0;
    if (delta > kPi) delta -= 2 * kPi;
    if (delta < -kPi) delta += 2 * kPi;
    const double step = delta / kBendSteps;
    for (int i = 0; i <= kBendSteps; ++i) segment.bend[i].axis = first.arcPoints[i];
    // The first step starts square to the straight piece, on its walls.
    const auto onWall = [&](TPoint from, TPoint to) {
        return LineCrossing(centre, ToPointF(firstArc), ToPointF(from), ToPointF(to)).value_or(TPoint{-1, -1});
    };
    segment.bend[0].wall1 = onWall(segment.start.wall1, segment.end.wall1);
    segment.bend[0].wall2 = onWall(segment.start.wall2, segment.end.wall2);
    for (int i = 0; i <= kBendSteps; ++i) {
        const double angle = phi0 + i * step;
        segment.arc[i] = {static_cast<float>(centre.x + r * std::cos(angle)),
                          static_cast<float>(centre.y + r * std::sin(angle))};
        if (i == 0) continue;
        segment.bend[i].wall1 = Rounded(centre.x + r1 * std::cos(angle), centre.y + r1 * std::sin(angle));
        segment.bend[i].wall2 = Rounded(centre.x + r2 * std::cos(angle), centre.y + r2 * std::sin(angle));
    }
}

void TMsTube::Recolor() {
    for (Segment& segment : segments_) {
        std::vector<TMeshVertex> straight;
        AddBand(straight, segment.start, segment.end, boundColor_, centerColor_);
        segment.straight = MeshOf(std::move(straight));
        if (!segment.hasBend) continue;
        std::vector<TMeshVertex> bend;
        for (int i = 0; i < kBendSteps; ++i)
            AddBand(bend, segment.bend[i], segment.bend[i + 1], boundColor_, centerColor_);
        segment.bendMesh = MeshOf(std::move(bend));
    }
}

void TMsTube::PaintLine(TCanvas& canvas) {
    if (Parent() == nullptr) return;
    if (SmoothEdges()) return PaintSmooth(canvas);
    for (const Segment& segment : segments_) {
        canvas.GradientFill(segment.straight);
        if (segment.hasBend) canvas.GradientFill(segment.bendMesh);
    }
    if (!showAxis_) return;
    const TCanvas::InkScope ink{canvas};
    canvas.pen = TPen{.color = LineColor(), .width = 1};
    const std::vector<TPoint>& points = ScaledPoints();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) canvas.Line(points[i], points[i + 1]);
}

// Smooth edges: the band as strokes along its axis, from the full diameter in the wall colour inwards to the centre
// colour. Each stroke covers the inside of the one before, so the shading has no seams and only the outer edge is
// blended with what lies below.
void TMsTube::PaintSmooth(TCanvas& canvas) {
    if (segments_.empty()) return;
    const TTubeBand band = ScaledTubeBand(diameter_, OrigSize().Scale());
    // The band runs from h2 on one side of the axis to h1 on the other, on pixel corners; a stroke is centred.
    std::vector<TPointF> axis;
    const auto add = [&](TPointF point, double angle) {
        const double shift = (band.h1 - band.h2) / 2.0;
        axis.push_back({static_cast<float>(point.x + shift * std::cos(angle + kPi / 2) - 0.5),
                        static_cast<float>(point.y + shift * std::sin(angle + kPi / 2) - 0.5)});
    };
    std::vector<std::vector<TPointF>> runs;
    for (std::size_t k = 0; k < segments_.size(); ++k) {
        const Segment& segment = segments_[k];
        if (axis.empty()) add(ToPointF(segment.start.axis), segment.angle);
        add(ToPointF(segment.end.axis), segment.angle);
        if (segment.hasBend) {
            const double turn = segments_[k + 1].angle - segment.angle;
            for (int i = 1; i < kBendSteps; ++i) add(segment.arc[i], segment.angle + turn * i / kBendSteps);
        } else {
            // A sharp corner starts a run of its own, so that the pieces overlap as the plain drawing does.
            runs.push_back(std::move(axis));
            axis.clear();
        }
    }
    if (!axis.empty()) runs.push_back(std::move(axis));
    const TCanvas::InkScope ink{canvas};
    const TRgb bound = ColorToRGB(boundColor_);
    const TRgb centre = ColorToRGB(centerColor_);
    // Two pixels a stroke, but never more than 32 strokes however wide the tube.
    const int step = 2 * std::max(1, (band.diameter + 63) / 64);
    for (int width = band.diameter; width >= 1; width -= step) {
        // As the plain drawing shades a pixel: by the distance of its centre from the axis.
        const double t = (width - 1.0) / band.diameter;
        const auto mix = [&](std::uint8_t TRgb::*channel) {
            return static_cast<std::uint8_t>(std::lround(centre.*channel + t * (bound.*channel - centre.*channel)));
        };
        canvas.pen = TPen{.color = RgbColor(mix(&TRgb::red), mix(&TRgb::green), mix(&TRgb::blue)),
                          .width = width,
                          .cap = TPenCap::Flat,
                          .join = TPenJoin::Round};
        for (const std::vector<TPointF>& run : runs) canvas.SmoothPolyline(run);
    }
    if (!showAxis_) return;
    canvas.pen = TPen{.color = clBlack, .width = 1};
    const std::vector<TPoint>& points = ScaledPoints();
    for (std::size_t i = 0; i + 1 < points.size(); ++i) canvas.SmoothLine(ToPointF(points[i]), ToPointF(points[i + 1]));
}

const TRegion* TMsTube::GetPenHandle() {
    if (!hitRegion_ && GetNodeCount() >= 2 && !segments_.empty()) {
        TPath path;
        for (const Segment& segment : segments_) {
            path.MoveTo(ToPointF(segment.start.axis)).LineTo(ToPointF(segment.end.axis));
            if (!segment.hasBend) continue;
            for (int i = 0; i < kBendSteps; ++i) path.LineTo(ToPointF(segment.bend[i].axis));
        }
        hitRegion_ = TRegion::Widened(std::move(path),
                                      static_cast<float>(RoundOutward((diameter_ + kHitExtra) * OrigSize().Scale())));
    }
    return TVelPrimitive::GetPenHandle();
}

TElementParamKinds TMsTube::GetParamKinds() {
    using namespace param_kind;
    return Inherited::GetParamKinds() | kInsertNode | kContinueTube | kTubeParams;
}

bool TMsTube::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kTubeParams) return Inherited::GetParam(value, kind);
    value = TTubeParams{.mask = kTubeMask,
                        .diameter = diameter_,
                        .couplingRadius = couplingRadius_,
                        .boundColor = boundColor_,
                        .centerColor = centerColor_};
    return true;
}

bool TMsTube::SetParam(const std::any& value, TElementParamKinds kind) {
    return kind == param_kind::kTubeParams ? ApplyTubeParams(*this, value) : Inherited::SetParam(value, kind);
}

void TMsTube::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    ReadTubeRadius(filer, *this);
}

void TMsTube::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "Труба"_cp);
}

// TMsTubeCross

VELMORA_DESCRIBE(TMsTubeCross) {
    using T = TMsTubeCross;
    c.Property("BoundColor", &T::BoundColor, &T::SetBoundColor).Default(kTubeBoundColor);
    c.Property("CenterColor", &T::CenterColor, &T::SetCenterColor).Default(kTubeCenterColor);
    c.Property("TubeDiameter", &T::TubeDiameter, &T::SetTubeDiameter).Default(8);
    for (const std::string_view name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
}

// The mesh is made once the class is whole: it asks the fitting for its pieces.
void TMsTubeCross::Init() {
    Inherited::Init();
    SetDefaultRect({0, 0, kDefaultSide, kDefaultSide}, true);
    RebuildMesh();
}

void TMsTubeCross::SetBoundColor(TColor color) {
    if (SetAndInvalidate(boundColor_, color)) BuildMeshColors();
}

void TMsTubeCross::SetCenterColor(TColor color) {
    if (SetAndInvalidate(centerColor_, color)) BuildMeshColors();
}

void TMsTubeCross::SetTubeDiameter(int diameter) {
    if (diameter < 1 || diameter == diameter_) return;
    diameter_ = diameter;
    const TRect rect = OrigSize().OrigRect();
    if (MinimumRect(rect) != rect) {
        SetOrigRect(rect);
    } else {
        RebuildMesh();
        Invalidate();
    }
}

TRect TMsTubeCross::MinimumRect(const TRect& rect) const {
    const int least = static_cast<int>(std::min<std::int64_t>(2 * std::int64_t{diameter_} + 1, kMostSide));
    TRect result = rect;
    if (result.Width() < least) result.right = result.left + least;
    if (result.Height() < least) result.bottom = result.top + least;
    return result;
}

void TMsTubeCross::SetOrigRect(const TRect& rect) {
    const TRect least = MinimumRect(rect);
    if (least == OrigSize().OrigRect()) {
        // Only the diameter changed: the rectangle is already the right one.
        RebuildMesh();
        Invalidate();
        return;
    }
    Inherited::SetOrigRect(least);
}

void TMsTubeCross::OrigRectChanged() {
    Inherited::OrigRectChanged();
    RebuildMesh();
    Invalidate();
}

void TMsTubeCross::Loaded() {
    Inherited::Loaded();
    RebuildMesh();
    Invalidate();
}

void TMsTubeCross::RebuildMesh() {
    corners_.clear();
    const TTubeBand band = ScaledTubeBand(diameter_, OrigSize().Scale());
    for (const Piece& piece : Pieces(band, Width() / 2, Height() / 2)) {
        const TPoint lb{piece.left, piece.bottom};
        const TPoint lt{piece.left, piece.top};
        const TPoint rt{piece.right, piece.top};
        const TPoint rb{piece.right, piece.bottom};
        if (piece.crossed) {
            corners_.insert(corners_.end(), {lb, lt, rb, rb, lt, rt});
        } else {
            corners_.insert(corners_.end(), {lb, lt, rt, lb, rt, rb});
        }
    }
    BuildMeshColors();
}

void TMsTubeCross::BuildMeshColors() {
    const int cx = Width() / 2;
    const int cy = Height() / 2;
    std::vector<TMeshVertex> vertices;
    vertices.reserve(corners_.size());
    for (const TPoint corner : corners_) {
        vertices.push_back(Vertex(corner, OnAxis(corner, cx, cy) ? centerColor_ : boundColor_));
    }
    mesh_ = MeshOf(std::move(vertices));
}

void TMsTubeCross::Paint(TCanvas& canvas) {
    if (Parent() != nullptr) canvas.GradientFill(mesh_);
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

TElementParamKinds TMsTubeCross::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kTubeParams;
}

bool TMsTubeCross::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kTubeParams) return Inherited::GetParam(value, kind);
    value =
        TTubeParams{.mask = ParamMask(), .diameter = diameter_, .boundColor = boundColor_, .centerColor = centerColor_};
    return true;
}

bool TMsTubeCross::SetParam(const std::any& value, TElementParamKinds kind) {
    return kind == param_kind::kTubeParams ? ApplyTubeParams(*this, value) : Inherited::SetParam(value, kind);
}

void TMsTubeCross::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    ReadTubeRadius(filer, *this);
}

void TMsTubeCross::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), HintCaption());
}

// TMsTubeCross_T

VELMORA_DESCRIBE(TMsTubeCross_T) {
    c.Property("BranchSide", &TMsTubeCross_T::BranchSide, &TMsTubeCross_T::SetBranchSide)
        .Default(TBranchSide::isBottom);
}

void TMsTubeCross_T::SetBranchSide(TBranchSide side) {
    if (SetAndInvalidate(branchSide_, side)) RebuildMesh();
}

void TMsTubeCross_T::Flip(TFlipType flip) {
    using enum TBranchSide;
    if (flip == TFlipType::fHorz && (branchSide_ == isLeft || branchSide_ == isRight)) {
        SetBranchSide(branchSide_ == isLeft ? isRight : isLeft);
    } else if (flip == TFlipType::fVert && (branchSide_ == isTop || branchSide_ == isBottom)) {
        SetBranchSide(branchSide_ == isTop ? isBottom : isTop);
    }
}

void TMsTubeCross_T::Rotate(TRotateType rotate) {
    if (rotate == TRotateType::rNone) return;
    // The sides run clockwise in their order: left, top, right, bottom.
    const int turn = rotate == TRotateType::rClockWise ? 1 : 3;
    SetBranchSide(static_cast<TBranchSide>((static_cast<int>(branchSide_) + turn) % 4));
}

bool TMsTubeCross_T::GetParam(std::any& value, TElementParamKinds kind) {
    if (!Inherited::GetParam(value, kind)) return false;
    if (auto* const tube = std::any_cast<TTubeParams>(&value)) tube->branchSide = branchSide_;
    return true;
}

bool TMsTubeCross_T::SetParam(const std::any& value, TElementParamKinds kind) {
    return kind == param_kind::kTubeParams ? ApplyTubeParams(*this, value) : Inherited::SetParam(value, kind);
}

std::string_view TMsTubeCross_T::HintCaption() const {
    return "Отвод трубы"_cp;
}

std::uint8_t TMsTubeCross_T::ParamMask() const {
    return TTubeParams::kDiameter | TTubeParams::kBranchSide | TTubeParams::kBoundColor | TTubeParams::kCenterColor |
           TTubeParams::kTPiece;
}

std::vector<TMsTubeCross::Piece> TMsTubeCross_T::Pieces(const TTubeBand& band, int cx, int cy) const {
    const int x0 = cx - band.h1;
    const int y0 = cy - band.h1;
    const int x1 = cx + band.h2;
    const int y1 = cy + band.h2;
    const int w = Width();
    const int h = Height();
    switch (branchSide_) {
        case TBranchSide::isLeft:
            return {{0, y0, x0, cy},  {0, cy, x0, y1}, {x0, 0, cx, y0}, {x0, y0, cx, cy, true},
                    {x0, cy, cx, y1}, {x0, y1, cx, h}, {cx, 0, x1, h}};
        case TBranchSide::isTop:
            return {{x0, 0, cx, y0},  {cx, 0, x1, y0}, {0, y0, x0, cy}, {x0, y0, cx, cy, true},
                    {cx, y0, x1, cy}, {x1, y0, w, cy}, {0, cy, w, y1}};
        case TBranchSide::isRight:
            return {{x0, 0, cx, h},  {cx, 0, x1, y0}, {cx, y0, x1, cy}, {cx, cy, x1, y1, true},
                    {cx, y1, x1, h}, {x1, y0, w, cy}, {x1, cy, w, y1}};
        default:
            return {{0, y0, w, cy},  {0, cy, x0, y1}, {x0, cy, cx, y1}, {cx, cy, x1, y1, true},
                    {x1, cy, w, y1}, {x0, y1, cx, h}, {cx, y1, x1, h}};
    }
}

bool TMsTubeCross_T::OnAxis(TPoint point, int cx, int cy) const {
    switch (branchSide_) {
        case TBranchSide::isLeft: return point.x == cx || (point.y == cy && point.x <= cx);
        case TBranchSide::isTop: return point.y == cy || (point.x == cx && point.y <= cy);
        case TBranchSide::isRight: return point.x == cx || (point.y == cy && point.x >= cx);
        default: return point.y == cy || (point.x == cx && point.y >= cy);
    }
}

// TMsTubeCross_X

VELMORA_DESCRIBE(TMsTubeCross_X) {}

std::string_view TMsTubeCross_X::HintCaption() const {
    return "Пересечение труб"_cp;
}

std::uint8_t TMsTubeCross_X::ParamMask() const {
    return TTubeParams::kDiameter | TTubeParams::kBoundColor | TTubeParams::kCenterColor | TTubeParams::kXPiece;
}

std::vector<TMsTubeCross::Piece> TMsTubeCross_X::Pieces(const TTubeBand& band, int cx, int cy) const {
    const int x0 = cx - band.h1;
    const int y0 = cy - band.h1;
    const int x1 = cx + band.h2;
    const int y1 = cy + band.h2;
    const int w = Width();
    const int h = Height();
    return {{x0, 0, cx, y0},        {cx, 0, x1, y0}, {0, y0, x0, cy}, {x0, y0, cx, cy, true},
            {cx, y0, x1, cy},       {x1, y0, w, cy}, {0, cy, x0, y1}, {x0, cy, cx, y1},
            {cx, cy, x1, y1, true}, {x1, cy, w, y1}, {x0, y1, cx, h}, {cx, y1, x1, h}};
}

bool TMsTubeCross_X::OnAxis(TPoint point, int cx, int cy) const {
    return point.x == cx || point.y == cy;
}

void DragTubeCrossOutline(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface) {
    auto* const cross = dynamic_cast<TMsTubeCross*>(&element);
    if (cross == nullptr) return;
    const TPoint origin = element.Parent() != nullptr ? element.Parent()->MapTo(surface, {}) : TPoint{};
    const TRect r = element.BoundsRect().Moved(origin).Moved(dx, dy);
    const int side = std::max(1, RoundOutward(cross->TubeDiameter() * cross->OrigSize().Scale()));
    const TRect square = r.Centered({side, side});
    const int x0 = square.left;
    const int y0 = square.top;
    const int x1 = square.right;
    const int y1 = square.bottom;
    const auto corner = [&](TPoint from, TPoint bend, TPoint to) {
        canvas.Line(from, bend);
        canvas.Line(bend, to);
    };
    auto* const tee = dynamic_cast<TMsTubeCross_T*>(cross);
    if (tee == nullptr) {
        corner({x0, r.top}, {x0, y0}, {r.left, y0});
        corner({x1, r.top}, {x1, y0}, {r.right, y0});
        corner({x1, r.bottom}, {x1, y1}, {r.right, y1});
        corner({x0, r.bottom}, {x0, y1}, {r.left, y1});
        return;
    }
    // The main tube's far wall, and the branch's two walls bent into the main tube's near wall.
    switch (tee->BranchSide()) {
        case TBranchSide::isTop:
            canvas.Line({r.left, y1}, {r.right, y1});
            corner({x0, r.top}, {x0, y0}, {r.left, y0});
            corner({x1, r.top}, {x1, y0}, {r.right, y0});
            break;
        case TBranchSide::isLeft:
            canvas.Line({x1, r.top}, {x1, r.bottom});
            corner({r.left, y0}, {x0, y0}, {x0, r.top});
            corner({r.left, y1}, {x0, y1}, {x0, r.bottom});
            break;
        case TBranchSide::isRight:
            canvas.Line({x0, r.top}, {x0, r.bottom});
            corner({r.right, y0}, {x1, y0}, {x1, r.top});
            corner({r.right, y1}, {x1, y1}, {x1, r.bottom});
            break;
        default:
            canvas.Line({r.left, y0}, {r.right, y0});
            corner({x0, r.bottom}, {x0, y1}, {r.left, y1});
            corner({x1, r.bottom}, {x1, y1}, {r.right, y1});
            break;
    }
}

}  // namespace velmora
