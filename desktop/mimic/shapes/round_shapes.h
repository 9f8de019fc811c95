// The shapes drawn from a few numbers in their rectangle: the ellipse, the arc, the sector and the regular polygon or
// star. Angles are degrees counter-clockwise from the x axis, kept within ±360. None of them reacts at run time.
#pragma once

#include <optional>
#include <vector>

#include "desktop/designer/base/element_tools.h"
#include "desktop/designer/elements/primitives.h"
#include "platform/controls/graphics/path.h"

namespace velmora {

class TCustomVelDesignField;

VELMORA_ENUM(TRegularKind, rkPolygon, rkStar);

class TMsRotatePrimitive : public TVelPrimitive, public IElementHint {
    VELMORA_CLASS(TMsRotatePrimitive, TVelPrimitive)

    TMsRotatePrimitive();

    // Reduced to a − Trunc(a / 360) × 360, so a whole turn is 0; a change of 0.001 or less is ignored.
    static double ReduceAngle(double angle);

    double StartAngle() const { return startAngle_; }
    void SetStartAngle(double angle) { SetAngle(startAngle_, angle); }
    double SweepAngle() const { return sweepAngle_; }
    void SetSweepAngle(double angle) { SetAngle(sweepAngle_, angle); }
    double RotateAngle() const { return rotateAngle_; }
    void SetRotateAngle(double angle) { SetAngle(rotateAngle_, angle); }
    // Switching on makes the rectangle a square of its shorter side; resizing switches it off.
    bool Square() const { return square_; }
    void SetSquare(bool square);

    // The scaled line width, 1 when below 2.
    int ScaledLineWidth() const;
    bool Filled() const { return FillStyle() != TBrushStyle::bsClear || GradientKind() != TGradientKind::gkNone; }

    // Filled: inside the shape's area. Unfilled: near the lines through its outline's points.
    bool HitTest(TPoint point) override { return ContainsPoint(point) || ContainsPointExtra(point); }
    bool ContainsPoint(TPoint point) override;
    bool ContainsPointExtra(TPoint point) override;
    bool IntersectsRect(const TRect& rect) override;
    bool IntersectsRectExtra(const TRect& rect) override;
    const TRegion* GetPenHandle() override;
    void SetOrigRect(const TRect& rect) override;
    void SetScale(double value) override;
    bool CanFlip(TFlipType /*flip*/) override { return true; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void SetFillStyle(TBrushStyle style) override;
    void SetLineWidth(int width) override;
    void AddHint(TStringList& lines) override;

    virtual void RecalcShape() { ReleasePen(); }

protected:
    void Loaded() override;
    void OrigRectChanged() override;
    virtual std::string_view HintCaption() const = 0;
    // The area that hits, and the outline's points; a closed outline has an edge from its last point to its first.
    virtual TPath HitPath() const = 0;
    virtual std::span<const TPoint> OutlinePoints() const = 0;
    virtual bool OutlineClosed() const { return false; }
    // The clip of the shape filled with the gradient or the fill style.
    void PaintFill(TCanvas& canvas, TPath shape);
    void Reshaped();

private:
    void SetAngle(double& field, double angle);

    double startAngle_ = 0;
    double sweepAngle_ = 90;
    double rotateAngle_ = 0;
    bool square_ = false;
};

// The ellipse, the arc and the sector: an outline of points, the ends of the arc and their hit tests.
class TMsCircus : public TMsRotatePrimitive {
    VELMORA_CLASS(TMsCircus, TMsRotatePrimitive)

    enum class Shape { Ellipse = 1, Arc = 2, Sector = 3 };

    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;
    void RecalcShape() override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kLine; }

    Shape Kind() const { return shape_; }
    const std::vector<TPoint>& Outline() const { return outline_; }
    TPoint ArcStart() const { return arcStart_; }
    TPoint ArcEnd() const { return arcEnd_; }
    TPoint Centre() const { return centre_; }
    // The rectangle of the drag outline and of the arc's hit region, in element pixels.
    TRectF ShapeRect() const;
    // The rectangle that the fill is clipped to: the ellipse, or the circle inside the line with Square.
    TRect FillRect() const;

protected:
    explicit TMsCircus(Shape shape);

    void Paint(TCanvas& canvas) override;
    std::string_view HintCaption() const override;
    TPath HitPath() const override;
    std::span<const TPoint> OutlinePoints() const override { return outline_; }

private:
    void PaintOutline(TCanvas& canvas);

    Shape shape_;
    TPoint centre_;
    TPointF halfSize_;
    TPoint arcStart_;
    TPoint arcEnd_;
    std::vector<TPoint> outline_;
};

class TMsCircle : public TMsCircus {
    VELMORA_CLASS(TMsCircle, TMsCircus)

    TMsCircle() : TMsCircus{Shape::Ellipse} {}
};

class TMsArc : public TMsCircus {
    VELMORA_CLASS(TMsArc, TMsCircus)

    TMsArc() : TMsCircus{Shape::Arc} {}
};

class TMsSector : public TMsCircus {
    VELMORA_CLASS(TMsSector, TMsCircus)

    TMsSector() : TMsCircus{Shape::Sector} {}
};

class TMsRegularPolygon : public TMsRotatePrimitive {
    VELMORA_CLASS(TMsRegularPolygon, TMsRotatePrimitive)

    TMsRegularPolygon();

    TRegularKind Kind() const { return kind_; }
    void SetKind(TRegularKind kind);
    int TopCount() const { return topCount_; }
    // Below 3, and above 10,000, is ignored.
    void SetTopCount(int count);
    double InOutRelation() const { return inOutRelation_; }
    // Only 0 to 1.
    void SetInOutRelation(double relation);
    const std::vector<TPoint>& Vertices() const { return vertices_; }

    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;
    void RecalcShape() override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override { return param_kind::kLine; }

protected:
    void Paint(TCanvas& canvas) override;
    std::string_view HintCaption() const override;
    TPath HitPath() const override;
    std::span<const TPoint> OutlinePoints() const override { return vertices_; }
    bool OutlineClosed() const override { return true; }

private:
    TRegularKind kind_ = TRegularKind::rkPolygon;
    int topCount_ = 5;
    double inOutRelation_ = 0.4;
    std::vector<TPoint> vertices_;
};

bool PolylineMeetsRect(std::span<const TPoint> points, bool closed, const TRect& rect);
void DragRoundShapeOutline(TCanvas& canvas, int dx, int dy, TControl& element, TCustomVelDesignField& surface);

}  // namespace velmora
