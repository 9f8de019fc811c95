// The line and the polygon of schemes: node elements that the designer edits point by point. The line is open, with
// tips at its ends, rounded corners and a cap; the polygon is a closed, filled outline. Neither reacts at run time.
#pragma once

#include <cstdint>
#include <vector>

#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/elements/primitives.h"
#include "desktop/designer/graphics/mimic_graphics.h"

namespace velmora {

class TCustomVelDesignField;

// The line record of the line elements (kind 32): the framework's, then the line's own fields.
struct TMsLineParams : TElementLineParams {
    TLineEndCap endCap = TLineEndCap::lcEndCapRound;
    TLineTip beginTip = TLineTip::ltNone;
    TLineTip endTip = TLineTip::ltNone;
    int couplingRadius = 0;
    std::uint8_t transparency = 0;  // percent; offered to no dialog and never drawn
};

class TMsCustomLine : public TVelCustomLine, public IElementHint {
    VELMORA_CLASS(TMsCustomLine, TVelCustomLine)

    TMsCustomLine();

    TLineTip BeginTip() const { return beginTip_.kind; }
    void SetBeginTip(TLineTip tip) { SetGeometry(beginTip_.kind, tip); }
    TLineTip EndTip() const { return endTip_.kind; }
    void SetEndTip(TLineTip tip) { SetGeometry(endTip_.kind, tip); }
    // Unscaled, like the coupling radius: a tip grows with the scale only by the line width.
    int TipOut() const { return tipOut_; }
    void SetTipOut(int tipOut);
    TColor TipFillColor() const { return tipFillColor_; }
    void SetTipFillColor(TColor color);
    TLineEndCap EndCap() const { return endCap_; }
    void SetEndCap(TLineEndCap cap) { SetGeometry(endCap_, cap); }
    int CouplingRadius() const { return couplingRadius_; }
    void SetCouplingRadius(int radius);
    std::uint8_t Transparency() const { return transparency_; }
    void SetTransparency(std::uint8_t percent);

    const std::vector<LineSegmentRec>& Segments() const { return segments_; }
    const LineTipRec& BeginTipShape() const { return beginTip_; }
    const LineTipRec& EndTipShape() const { return endTip_; }

    void SetLineWidth(int width) override;
    int GetHitAllowance() override;
    void UpdateBounds() override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kLine; }
    void AddHint(TStringList& lines) override;

    // The segments, their couplings and the tips, from the drawing points.
    virtual void RebuildSegments();

protected:
    void Loaded() override;
    void PaintLine(TCanvas& canvas) override;

private:
    // While loading only stored; Loaded builds everything once.
    template <class Value>
    void SetGeometry(Value& field, Value value) {
        if (IsLoading()) {
            field = value;
            return;
        }
        if (field == value) return;
        field = value;
        GeometryChanged();
    }
    void GeometryChanged();

    std::vector<LineSegmentRec> segments_;
    LineTipRec beginTip_;
    LineTipRec endTip_;
    int tipOut_ = 3;
    TColor tipFillColor_ = clBlack;
    TLineEndCap endCap_ = TLineEndCap::lcEndCapRound;
    int couplingRadius_ = 0;
    std::uint8_t transparency_ = 0;
};

class TMsLine : public TMsCustomLine {
    VELMORA_CLASS(TMsLine, TMsCustomLine)
};

class TMsPolygon : public TVelCustomLine, public IElementHint {
    VELMORA_CLASS(TMsPolygon, TVelCustomLine)

    TMsPolygon();

    // Filled: inside by the winding rule. Unfilled: near the lines through its edges.
    bool ContainsPoint(TPoint point) override;
    bool ContainsPointExtra(TPoint point) override;
    bool HitTest(TPoint point) override { return ContainsPoint(point) || ContainsPointExtra(point); }
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kLine; }
    const TRegion* GetPenHandle() override;
    void SetFillStyle(TBrushStyle style) override;
    bool FindSegmentAt(TPoint point, int& first, int& second) override;
    bool IsClosed() override { return true; }
    void AddHint(TStringList& lines) override;

    bool Filled() const { return FillStyle() != TBrushStyle::bsClear || GradientKind() != TGradientKind::gkNone; }

protected:
    void PaintLine(TCanvas& canvas) override;
};

// The margin of a node element about its nodes, kept to a size that any coordinate plus it can still hold.
int BoundedMargin(std::int64_t margin);
// The tolerance of the shapes that are hit near their outline: 5 for a thin line, else the width and 4.
double OutlineTolerance(int scaledWidth);
// Whether the point lies near the line through some pair of consecutive points, and the closing pair when asked.
bool NearOutline(std::span<const TPoint> points, bool closed, double tolerance, TPoint point);
// The moving outline of a node element: its segments, and the closing one for a closed element.
void DragNodeOutline(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface);

}  // namespace velmora
