#include "desktop/mimic/shapes/lines.h"

#include <algorithm>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/path.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::uint8_t kLineParamsOffered = 127;
constexpr int kMinHitAllowance = 3;
constexpr double kThinTolerance = 5;
constexpr double kToleranceExtra = 4;
// Far beyond any drawing, and far enough within the integers for the bounds that the margin widens.
constexpr int kMostMargin = 1 << 20;

}  // namespace

int BoundedMargin(std::int64_t margin) {
    return static_cast<int>(std::min<std::int64_t>(margin, kMostMargin));
}

double OutlineTolerance(int scaledWidth) {
    return scaledWidth < 2 ? kThinTolerance : scaledWidth + kToleranceExtra;
}

bool NearOutline(std::span<const TPoint> points, bool closed, double tolerance, TPoint point) {
    const std::size_t count = points.size();
    if (count < 2) return false;
    const std::size_t edges = closed ? count : count - 1;
    for (std::size_t i = 0; i < edges; ++i) {
        const TPoint a = points[i];
        const TPoint b = points[(i + 1) % count];
        if (PointNearLine(a.x, a.y, b.x, b.y, tolerance, point.x, point.y)) return true;
    }
    return false;
}

void DragNodeOutline(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface) {
    auto* const nodes = dynamic_cast<TVelNodePrimitive*>(&element);
    if (nodes == nullptr) return;
    const std::vector<TPoint>& points = nodes->ScaledPoints();
    const std::size_t count = points.size();
    if (count < 2) return;
    const TPoint origin = (element.Parent() != nullptr ? element.Parent()->MapTo(surface, {}) : TPoint{}) +
                          element.BoundsRect().TopLeft();
    // A locked node stays where it is while the rest of the element moves.
    const auto placed = [&](std::size_t i) {
        const TPoint moved = points[i] + origin;
        return nodes->IsNodeLocked(static_cast<int>(i)) ? moved : moved + TPoint{dx, dy};
    };
    const TRect clip = canvas.ClipRect();
    const std::size_t edges = nodes->IsClosed() ? count : count - 1;
    for (std::size_t i = 0; i < edges; ++i) {
        const TPoint a = placed(i);
        const TPoint b = placed((i + 1) % count);
        if (clip.Contains(a) || clip.Contains(b)) canvas.Line(a, b);
    }
}

// TMsCustomLine

VELMORA_DESCRIBE(TMsCustomLine) {
    using T = TMsCustomLine;
    c.Property("BeginTip", &T::BeginTip, &T::SetBeginTip).Default(TLineTip::ltNone);
    c.Property("EndTip", &T::EndTip, &T::SetEndTip).Default(TLineTip::ltNone);
    c.Property("TipOut", &T::TipOut, &T::SetTipOut).Default(3);
    c.Property("TipFillColor", &T::TipFillColor, &T::SetTipFillColor).Default(clBlack);
    c.Property("EndCap", &T::EndCap, &T::SetEndCap).Default(TLineEndCap::lcEndCapRound);
    c.Property("CouplingRadius", &T::CouplingRadius, &T::SetCouplingRadius).Default(0);
    c.Redeclare("FillStyle").Default(TBrushStyle::bsClear);
    c.Redeclare("ParentColor").Default(false);
}

VELMORA_DESCRIBE(TMsLine) {}

TMsCustomLine::TMsCustomLine() {
    lineVariant_ = kLineParamsOffered;
}

void TMsCustomLine::GeometryChanged() {
    RebuildSegments();
    Invalidate();
    SetChanged(true);
}

void TMsCustomLine::SetTipOut(int tipOut) {
    if (!IsLoading()) tipOut = std::max(tipOut, 0);
    if (tipOut == tipOut_) return;
    tipOut_ = tipOut;
    if (IsLoading()) return;
    UpdateBounds();
    GeometryChanged();
}

void TMsCustomLine::SetCouplingRadius(int radius) {
    SetGeometry(couplingRadius_, IsLoading() ? radius : std::max(radius, 0));
}

void TMsCustomLine::SetTipFillColor(TColor color) {
    if (color == tipFillColor_) return;
    tipFillColor_ = color;
    if (IsLoading()) return;
    Invalidate();
    SetChanged(true);
}

void TMsCustomLine::SetTransparency(std::uint8_t percent) {
    if (percent == transparency_) return;
    transparency_ = percent;
    if (!IsLoading()) Invalidate();
}

void TMsCustomLine::SetLineWidth(int width) {
    if (width < 1 || width == LineWidth()) return;
    Inherited::SetLineWidth(width);
    RebuildSegments();
    Invalidate();
    SetChanged(true);
}

int TMsCustomLine::GetHitAllowance() {
    const double scale = OrigSize().Scale();
    const std::int64_t margin =
        std::int64_t{RoundOutward(tipOut_ * scale)} + 2 * std::int64_t{RoundOutward(LineWidth() * scale)};
    return std::max(kMinHitAllowance, BoundedMargin(margin));
}

void TMsCustomLine::UpdateBounds() {
    Inherited::UpdateBounds();
    RebuildSegments();
}

void TMsCustomLine::Loaded() {
    Inherited::Loaded();
    RebuildSegments();
    Invalidate();
}

void TMsCustomLine::RebuildSegments() {
    segments_.clear();
    beginTip_.points = {};
    endTip_.points = {};
    try {
        const int width = RoundOutward(LineWidth() * OrigSize().Scale());
        const std::vector<TPoint>& points = ScaledPoints();
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            LineSegmentRec segment{.x1 = points[i].x, .y1 = points[i].y, .x2 = points[i + 1].x, .y2 = points[i + 1].y};
            segment.length = PointDistance(ToFloat(points[i]), ToFloat(points[i + 1]));
            segments_.push_back(segment);
        }
        if (segments_.empty()) return;
        CalcLineTip(segments_.front(), width, tipOut_, true, beginTip_);
        if (couplingRadius_ > 0) {
            for (std::size_t i = 0; i + 1 < segments_.size(); ++i) {
                CalcLineCoupling(segments_[i], segments_[i + 1], couplingRadius_, 0, true);
            }
        }
        CalcLineTip(segments_.back(), width, tipOut_, false, endTip_);
        // A rounded corner cuts both segments back to the ends of its arc.
        for (std::size_t i = 0; i + 1 < segments_.size(); ++i) {
            LineSegmentRec& segment = segments_[i];
            if (!segment.hasCoupling || segment.arcCount < 1) continue;
            const TPoint first = segment.arcPoints[0];
            const TPoint last = segment.arcPoints[segment.arcCount - 1];
            segment.x2 = first.x;
            segment.y2 = first.y;
            segments_[i + 1].x1 = last.x;
            segments_[i + 1].y1 = last.y;
        }
    } catch (...) {
        segments_.clear();
        beginTip_.points = {};
        endTip_.points = {};
        throw;
    }
}

void TMsCustomLine::PaintLine(TCanvas& canvas) {
    if (Parent() == nullptr || LineStyle() == TPenStyle::psClear || segments_.empty()) return;
    const int width = OrigSize().ScaleSize(LineWidth());
    const TCanvas::InkScope ink{canvas};
    const bool smooth = SmoothEdges();
    if (smooth) {
        canvas.pen = CreateGPCappedPen(LineStyle(), LineColor(), endCap_, width);
    } else if (const auto pen = CreateGeometricPen(LineStyle(), LineColor(), width, endCap_)) {
        canvas.pen = *pen;
    }
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const LineTipRec* const begin = i == 0 ? &beginTip_ : nullptr;
        const LineTipRec* const end = i + 1 == segments_.size() ? &endTip_ : nullptr;
        if (smooth) {
            DrawLineSegmentSmooth(canvas, segments_[i], begin, end, tipFillColor_);
        } else {
            DrawLineSegment(canvas, segments_[i], begin, end, tipFillColor_);
        }
    }
}

bool TMsCustomLine::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kLine) return Inherited::GetParam(value, kind);
    TMsLineParams line;
    static_cast<TElementLineParams&>(line) = {lineVariant_, LineStyle(), LineWidth(), LineColor()};
    line.endCap = endCap_;
    line.beginTip = beginTip_.kind;
    line.endTip = endTip_.kind;
    line.couplingRadius = couplingRadius_;
    line.transparency = transparency_;
    value = line;
    return true;
}

bool TMsCustomLine::SetParam(const std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kLine) return Inherited::SetParam(value, kind);
    const auto* const line = std::any_cast<TMsLineParams>(&value);
    if (line == nullptr) return Inherited::SetParam(value, kind);
    // Every field is taken, whatever the mask says.
    Inherited::SetParam(std::any{static_cast<const TElementLineParams&>(*line)}, kind);
    SetEndCap(line->endCap);
    SetBeginTip(line->beginTip);
    SetEndTip(line->endTip);
    SetCouplingRadius(line->couplingRadius);
    SetTransparency(line->transparency);
    return true;
}

TElementParamKinds TMsCustomLine::GetParamKinds() {
    using namespace param_kind;
    return Inherited::GetParamKinds() | kLine | kInsertNode | kContinueLine;
}

void TMsCustomLine::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "Линия"_cp);
}

// TMsPolygon

VELMORA_DESCRIBE(TMsPolygon) {
    c.Redeclare("ParentColor").Default(false);
}

TMsPolygon::TMsPolygon() {
    SetMinNodeCount(3);
    SetFillStyle(TBrushStyle::bsSolid);
    lineVariant_ = 7;
    fillVariant_ = 63;
}

bool TMsPolygon::ContainsPoint(TPoint point) {
    if (!Filled() || ScaledPoints().size() < 2) return false;
    TPath path;
    path.fillRule = TFillRule::Winding;
    path.AddPolygon(ScaledPoints());
    return path.Contains(ToFloat(point));
}

bool TMsPolygon::ContainsPointExtra(TPoint point) {
    if (Filled()) return false;
    return NearOutline(ScaledPoints(), true, OutlineTolerance(RoundOutward(LineWidth() * OrigSize().Scale())), point);
}

const TRegion* TMsPolygon::GetPenHandle() {
    if (!hitRegion_ && ScaledPoints().size() >= 2) {
        TPath path;
        path.fillRule = TFillRule::Winding;
        path.AddPolygon(ScaledPoints());
        hitRegion_ = TRegion::Filled(std::move(path));
    }
    return TVelPrimitive::GetPenHandle();
}

void TMsPolygon::SetFillStyle(TBrushStyle style) {
    Inherited::SetFillStyle(style);
    ReleasePen();
}

bool TMsPolygon::FindSegmentAt(TPoint point, int& first, int& second) {
    return FindClosedSegmentAt(Points(), point, first, second);
}

TElementParamKinds TMsPolygon::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kLine | param_kind::kFill;
}

void TMsPolygon::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "Полигон"_cp);
}

void TMsPolygon::PaintLine(TCanvas& canvas) {
    const std::vector<TPoint>& points = ScaledPoints();
    if (points.empty()) return;
    {
        const TCanvas::ClipScope clip{canvas};
        TPath outline;
        outline.fillRule = TFillRule::Winding;
        outline.AddPolygon(points);
        canvas.IntersectClip(std::move(outline));
        if (!canvas.ClipRect().Empty()) {
            if (GradientKind() != TGradientKind::gkNone) {
                PaintGradient(canvas);
            } else {
                FillElementRect(canvas, FillStyle(), FillColor(), ClientRect(), FillPatternColor());
            }
        }
    }
    if (LineStyle() == TPenStyle::psClear) return;
    const int width = OrigSize().ScaleSize(LineWidth());
    const TCanvas::InkScope ink{canvas};
    canvas.brush = kNoBrush;
    if (SmoothEdges()) {
        canvas.pen = CreateGPPen(LineStyle(), LineColor(), width);
        canvas.SmoothPolygon(points);
    } else if (const auto pen = CreateFlatLinePen(LineStyle(), LineColor(), width)) {
        canvas.pen = *pen;
        canvas.Polygon(points);
    }
}

}  // namespace velmora
