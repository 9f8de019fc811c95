// Dials: a pointer that turns about a pivot over a scale laid along an arc. The base holds the pointer and its cap,
// the value-to-angle mapping, the geometry cache and the drawing of zones, ticks, labels, units, pointer and blind;
// the rectangular, corner and round dials decide where the arc lies. Angles are screen degrees: 0 right, 90 down,
// clockwise positive. The dial face is drawn once into a picture and kept until something other than the value
// changes, so a moving pointer costs one picture and one polygon.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "desktop/mimic/indicators/indicator_element.h"
#include "platform/controls/graphics/bitmap.h"

namespace velmora {

class TMsCustomArrowIndicator;

struct TArrowTick {
    double angle = 0;
    TPointF outer, inner;
};

struct TArrowTickList {
    double first = 0;
    std::vector<TArrowTick> ticks;
};

// The geometry of a dial, in client pixels.
class TMsCustomArrowIndicatorPaintData : public TCustomIndicatorPaintData {
public:
    TRectF client;
    // From the outside in: outer ring, outer label edge, axis ring, inner tick edge, inner label edge.
    std::array<TRectF, 5> rings{};
    TRectF cap;
    // Sub-minor, minor, major outside the axis, then the same inside.
    std::array<TArrowTickList, 6> tickLists;
    TIndicatorLabels labels;
    struct ZoneArc {
        float start = 0;
        float sweep = 0;
        bool empty = true;
    };
    std::vector<ZoneArc> zones;
    struct Pointer {
        int count = 0;
        std::array<TPointF, 5> points{};
        float radius = 0, start = 0, sweep = 0;  // of a sector
        bool clipped = true;                     // reaches past the inside of the frame
    } pointer;
    // The blind: a wall (the client less the open part, or a triangle) and a circle.
    struct Blind {
        bool wall = false;
        TRectF open;
        std::vector<TPointF> triangle;
        std::vector<TPointF> innerTriangle;  // within the frame-coloured edge of a framed blind
        bool circle = false;
        TRectF circleRect;
    } blind;
    int maxTick = 0;  // the largest scaled tick length
    float axisRadius = 0;

    void Build(TMsCustomIndicatorElement& element) override;
    void BuildPointer(const TMsCustomArrowIndicator& element);

private:
    void LayOutRings(const TMsCustomArrowIndicator& e, int a, int b);
    void BuildTicks(const TMsCustomArrowIndicator& e, const std::array<TTickCount, 3>& counts,
                    const TTickLengths& lengths);
    void DropCoinciding(const TMsCustomArrowIndicator& e);
    void BuildLabelRects(const TMsCustomArrowIndicator& e);
    void BuildZones(const TMsCustomArrowIndicator& e);
};

// The caches of the three dials: the same geometry.
class TMsArrowRecIndicatorPaintData : public TMsCustomArrowIndicatorPaintData {};
class TMsArrowCornerIndicatorPaintData : public TMsCustomArrowIndicatorPaintData {};
class TMsArrowCircleIndicatorPaintData : public TMsCustomArrowIndicatorPaintData {};

class TMsCustomArrowIndicator : public TMsCustomIndicatorElement {
    VELMORA_CLASS(TMsCustomArrowIndicator, TMsCustomIndicatorElement)

    TMsCustomArrowIndicator();

    int StartAngle() const { return startAngle_; }
    int SweepAngle() const { return sweepAngle_; }
    TPoint Centre() const { return centre_; }
    int OuterRadius() const { return outerRadius_; }
    // The angle of a value, kept on the arc.
    double AngleOf(double value) const;
    // Degrees per value unit, 0 for an empty range.
    double DegreesPerValue() const;

    bool PointerCenterVisible() const { return centerVisible_; }
    void SetPointerCenterVisible(bool on) { ChangeAnd(centerVisible_, on, &TMsCustomArrowIndicator::Redraw); }
    bool PointerCenterInheritColor() const { return centerInherit_; }
    void SetPointerCenterInheritColor(bool on) { ChangeAnd(centerInherit_, on, &TMsCustomArrowIndicator::Redraw); }
    TColor PointerCenterFillColor() const { return centerFill_; }
    void SetPointerCenterFillColor(TColor c) { ChangeAnd(centerFill_, c, &TMsCustomArrowIndicator::Redraw); }
    TColor PointerCenterFrameColor() const { return centerFrame_; }
    void SetPointerCenterFrameColor(TColor c) { ChangeAnd(centerFrame_, c, &TMsCustomArrowIndicator::Redraw); }
    int PointerCenterFrameWidth() const { return centerFrameWidth_; }
    void SetPointerCenterFrameWidth(int w);
    TPointerCenterLayout PointerCenterLayout() const { return centerLayout_; }
    void SetPointerCenterLayout(TPointerCenterLayout l) {
        ChangeAnd(centerLayout_, l, &TMsCustomArrowIndicator::Redraw);
    }
    bool PointerCenterView() const { return centerView_; }
    void SetPointerCenterView(bool on);
    int PointerCenterSize() const { return centerSize_; }
    void SetPointerCenterSize(int size) { SetSize(centerSize_, size); }
    TColor PointerFillColor() const { return pointerFill_; }
    void SetPointerFillColor(TColor c) { ChangeAnd(pointerFill_, c, &TMsCustomArrowIndicator::Redraw); }
    TColor PointerFrameColor() const { return pointerFrame_; }
    void SetPointerFrameColor(TColor c) { ChangeAnd(pointerFrame_, c, &TMsCustomArrowIndicator::Redraw); }
    int PointerFrameWidth() const { return pointerFrameWidth_; }
    void SetPointerFrameWidth(int w);
    bool PointerTailAuto() const { return tailAuto_; }
    void SetPointerTailAuto(bool on);
    int PointerTailSize() const { return tailSize_; }
    void SetPointerTailSize(int size) { SetSize(tailSize_, size); }
    TArrowPointerTipPlace PointerTipPlace() const { return tipPlace_; }
    void SetPointerTipPlace(TArrowPointerTipPlace place);
    TPointerKind PointerKind() const { return pointerKind_; }
    void SetPointerKind(TPointerKind kind);
    int PointerWidth() const { return pointerWidth_; }
    void SetPointerWidth(int width) { SetSize(pointerWidth_, width); }

    const TMsCustomArrowIndicatorPaintData& DialData() const;

    bool TicksShown() const override;
    bool ValuesShown() const override;
    // 1 left, 2 top, 4 right, 8 bottom: where the scale lies seen from the pivot; sums for a corner, 0 in the middle.
    virtual int GetScaleSide() const = 0;
    virtual bool HidesMaxLabel() const { return false; }
    // The arc's rectangle alignment and kind-specific steps: set StartAngle, SweepAngle, Centre and OuterRadius.
    virtual void UpdateArcGeometry() {}
    // Works out the blind and the units offset into the paint data; kept without the writers.
    virtual void BuildBlind(TMsCustomArrowIndicatorPaintData& data);
    // Whether a flat blind's wall reaches past the centre cap, or only to the pivot.
    virtual bool FlatWallCoversCap() const { return true; }
    virtual void BuildUnits(TMsCustomArrowIndicatorPaintData& data);

    void Invalidate() override;

protected:
    void UpdateGeometry() override;
    void PositionChanged() override;
    void PaintAll(TCanvas& canvas) override;
    void PaintBlind(TCanvas& canvas, const TPen& pen) override;
    virtual void DrawUnits(TCanvas& canvas);
    void SetArc(int start, int sweep) {
        startAngle_ = start;
        sweepAngle_ = sweep;
    }
    void SetPivot(TPoint centre, int radius) {
        centre_ = centre;
        outerRadius_ = radius;
    }
    // The blind's parts: a wall cut off the rectangle's pivot side, a circle over the pivot (false for none), both.
    void GetBlindWall(TMsCustomArrowIndicatorPaintData& data, bool toCapFarSide, TRectF& rect);
    bool GetBlindCircle(TMsCustomArrowIndicatorPaintData& data, const TRectF& rect, TPointF& centre, float& diameter);
    void GetBlindRects(TMsCustomArrowIndicatorPaintData& data, const TRectF& rect, TRectF& circle, TRectF& open);
    // The pivot corner's frame shrink of the blind painters.
    int BlindFrameInset() const;
    // The label size, measured before the arc is placed.
    TSize MeasureLabels() const;

private:
    void SetSize(int& field, int size);
    void DrawZones(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data);
    void DrawTicks(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data);
    void DrawValues(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data);
    void DrawPointer(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data);
    void DrawCap(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data);
    void PaintFace(TCanvas& canvas, const TMsCustomArrowIndicatorPaintData& data);
    void PaintCover(TCanvas& canvas);

    int startAngle_ = 0;
    int sweepAngle_ = 0;
    TPoint centre_{};
    int outerRadius_ = 75;
    bool centerVisible_ = true;
    bool centerInherit_ = true;
    TColor centerFill_{0x0000FF};
    TColor centerFrame_{0};
    int centerFrameWidth_ = 1;
    TPointerCenterLayout centerLayout_ = TPointerCenterLayout::pclBelow;
    bool centerView_ = false;
    int centerSize_ = 40;
    TColor pointerFill_{0x0000FF};
    TColor pointerFrame_{0};
    int pointerFrameWidth_ = 1;
    bool tailAuto_ = false;
    int tailSize_ = 30;
    TArrowPointerTipPlace tipPlace_ = TArrowPointerTipPlace::ptpAxis;
    TPointerKind pointerKind_ = TPointerKind::pkLine;
    int pointerWidth_ = 3;

    // The face (everything under the pointer) and the cover (blind and frame), drawn once.
    TBitmap face_;
    TBitmap cover_;
    bool cacheValid_ = false;
    bool pointerOnly_ = false;
};

// A dial in a rectangular body; also the base of the corner dial.
class TMsCustomArrowRectIndicator : public TMsCustomArrowIndicator {
    VELMORA_CLASS(TMsCustomArrowRectIndicator, TMsCustomArrowIndicator)

    TMsCustomArrowRectIndicator();

    TIndicatorBorder FrameType() const { return frameType_; }
    void SetFrameType(TIndicatorBorder type) override;
    TIndicatorBorder GetFrameType() const override { return frameType_; }
    bool Square() const { return square_; }
    void SetSquare(bool square);
    int ScaleAlignment() const { return scaleAlignment_; }
    TStdCustomArrowRectAxisKind AxisKind() const { return axisKind_; }
    void SetAxisKind(TStdCustomArrowRectAxisKind kind);

    void SetOrigRect(const TRect& rect) override;

protected:
    void InitStyleSlots() override;
    virtual bool AcceptsAxisKind(TStdCustomArrowRectAxisKind kind) const = 0;
    // Moves F inside C by the alignment.
    TRect Align(const TRect& f, const TRect& c) const;

    TStdCustomArrowRectAxisKind axisKind_ = TStdCustomArrowRectAxisKind::rakTop_120;

private:
    TIndicatorBorder frameType_ = TIndicatorBorder::ibFlatRound;
    int scaleAlignment_ = 0;
    bool square_ = false;
};

class TMsArrowRectIndicator : public TMsCustomArrowRectIndicator {
    VELMORA_CLASS(TMsArrowRectIndicator, TMsCustomArrowRectIndicator)

    TMsArrowRectIndicator();

    int GetScaleSide() const override;
    bool HidesMaxLabel() const override;
    void UpdateArcGeometry() override;
    bool FlatWallCoversCap() const override;

    bool CanFlip(TFlipType flip) override;
    bool CanRotate(TRotateType rotate) override;
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;

protected:
    void Init() override;
    std::unique_ptr<TCustomIndicatorPaintData> CreatePaintData() override;
    void InitStyleSlots() override;
    bool AcceptsAxisKind(TStdCustomArrowRectAxisKind kind) const override;
};

class TMsArrowCornerIndicator : public TMsCustomArrowRectIndicator {
    VELMORA_CLASS(TMsArrowCornerIndicator, TMsCustomArrowRectIndicator)

    TMsArrowCornerIndicator();

    int GetScaleSide() const override;
    void UpdateArcGeometry() override;
    void BuildBlind(TMsCustomArrowIndicatorPaintData& data) override;
    void BuildUnits(TMsCustomArrowIndicatorPaintData& data) override;

    bool CanFlip(TFlipType /*flip*/) override { return true; }
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;

protected:
    void Init() override;
    std::unique_ptr<TCustomIndicatorPaintData> CreatePaintData() override;
    void InitStyleSlots() override;
    bool AcceptsAxisKind(TStdCustomArrowRectAxisKind kind) const override;
    void DrawUnits(TCanvas& canvas) override;
};

class TMsArrowCircleIndicator : public TMsCustomArrowIndicator {
    VELMORA_CLASS(TMsArrowCircleIndicator, TMsCustomArrowIndicator)

    TMsArrowCircleIndicator();

    TIndicatorBorder FrameType() const { return frameType_; }
    void SetFrameType(TIndicatorBorder type) override;
    TIndicatorBorder GetFrameType() const override { return frameType_; }
    TStdArrowCircleAxisKind AxisKind() const { return axisKind_; }
    void SetAxisKind(TStdArrowCircleAxisKind kind);

    int GetScaleSide() const override;
    bool HidesMaxLabel() const override;
    void UpdateArcGeometry() override;
    void SetOrigRect(const TRect& rect) override;

    bool CanFlip(TFlipType flip) override;
    bool CanRotate(TRotateType rotate) override;
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;

protected:
    void Init() override;
    void SetDefaultSize() override;
    std::unique_ptr<TCustomIndicatorPaintData> CreatePaintData() override;
    void InitStyleSlots() override;
    void PaintBackground(TCanvas& canvas) override;
    void PaintFrame(TCanvas& canvas) override;
    TPath FrameRegion(const TRect& rect, bool inner) const override;

private:
    TRectF BorderRect(const TRect& rect) const;

    TIndicatorBorder frameType_ = TIndicatorBorder::ibFlat;
    TStdArrowCircleAxisKind axisKind_ = TStdArrowCircleAxisKind::cakCenter_240;
};

// The device and colour styles of dials, added to the shared lists; the device names are one table for all three.
void BuildArrowStyles(TIndicatorStyleList& round, TIndicatorStyleList& corner, TIndicatorStyleList& rect,
                      TIndicatorStyleList& colors, std::map<int, std::string>& deviceNames);

}  // namespace velmora
