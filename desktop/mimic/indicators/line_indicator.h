// The bar indicator: a value as a filled bar along a straight scale, horizontal or vertical, with ticks, labels and
// zone bands on one or both sides. Build lays out the areas, ticks, labels and zones once; a new value moves only the
// value rectangle.
#pragma once

#include <array>
#include <vector>

#include "desktop/designer/base/element_painting.h"
#include "desktop/mimic/indicators/indicator_element.h"

namespace velmora {

class TMsLineIndicator;

struct TTickSegmentF {
    float x1, y1, x2, y2;
};

struct TLineTickList {
    double first = 0;
    std::vector<TTickSegmentF> ticks;
};

class TMsLineIndicatorPaintData : public TCustomIndicatorPaintData {
public:
    TRect inner;
    TRect firstValues, firstTicks, bar, secondTicks, secondValues;
    // Sub-minor, minor, major of side 1, then of side 2.
    std::array<TLineTickList, 6> tickLists;
    TIndicatorLabels labels;
    struct ZoneRects {
        TRect first, second;
    };
    std::vector<ZoneRects> zones;
    TRect barBack, value;

    void Build(TMsCustomIndicatorElement& element) override;
    void BuildValue(const TMsLineIndicator& element);

private:
    void LayOut(const TMsLineIndicator& element, int labelWidth, int labelHeight, int thick);
    void BuildTicks(const TMsLineIndicator& element, const std::array<TTickCount, 3>& counts,
                    const TTickLengths& lengths);
    void DropCoinciding(const TMsLineIndicator& element);
    void BuildLabelRects(const TMsLineIndicator& element);
    void BuildZones(const TMsLineIndicator& element, int thin);
};

class TMsLineIndicator : public TMsCustomIndicatorElement {
    VELMORA_CLASS(TMsLineIndicator, TMsCustomIndicatorElement)

    TMsLineIndicator();

    TOrient Orient() const { return orient_; }
    void SetOrient(TOrient orient);
    bool Horizontal() const { return orient_ == TOrient::oHorz; }
    TIndicatorBorder FrameType() const { return frameType_; }
    void SetFrameType(TIndicatorBorder type) override;
    int LineSize() const { return lineSize_; }
    void SetLineSize(int size);
    int LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(int spacing);
    bool FixedLineSize() const { return fixedLineSize_; }
    void SetFixedLineSize(bool fixed);
    TColorKind LineBackColorKind() const { return lineBackColorKind_; }
    void SetLineBackColorKind(TColorKind kind);
    TColor LineBackColor() const { return lineBackColor_; }
    void SetLineBackColor(TColor color);
    TColor LineValueColor() const { return lineValueColor_; }
    void SetLineValueColor(TColor color);
    TIndicatorBorder LineFrameType() const { return lineFrameType_; }
    void SetLineFrameType(TIndicatorBorder type);
    TColorKind LineFrameColorKind() const { return lineFrameColorKind_; }
    void SetLineFrameColorKind(TColorKind kind);
    TColor LineFrameColor() const { return lineFrameColor_; }
    void SetLineFrameColor(TColor color);
    int LineFrameWidth() const { return lineFrameWidth_; }
    void SetLineFrameWidth(int width);

    const TMsLineIndicatorPaintData& LinePaintData() const;

    bool TicksShown() const override;
    bool ValuesShown() const override;
    TIndicatorBorder GetFrameType() const override { return frameType_; }

    bool CanFlip(TFlipType flip) override;
    bool CanRotate(TRotateType /*rotate*/) override { return true; }
    void Flip(TFlipType flip) override;
    void Rotate(TRotateType rotate) override;

protected:
    void Init() override;
    void PositionChanged() override;
    std::unique_ptr<TCustomIndicatorPaintData> CreatePaintData() override;
    void PaintAll(TCanvas& canvas) override;
    void InitStyleSlots() override;

    // The default orientation of the class; the generic class is vertical.
    virtual TOrient DefaultOrient() const { return TOrient::oVert; }

private:
    void PaintBar(TCanvas& canvas, const TMsLineIndicatorPaintData& data);
    void PaintTicks(TCanvas& canvas, const TMsLineIndicatorPaintData& data);
    void PaintLabels(TCanvas& canvas, const TMsLineIndicatorPaintData& data);
    void SwapOrigRect();

    TOrient orient_ = TOrient::oVert;
    TIndicatorBorder frameType_ = TIndicatorBorder::ibFlat;
    int lineSize_ = 10;
    int lineSpacing_ = 4;
    bool fixedLineSize_ = false;
    TColorKind lineBackColorKind_ = TColorKind::ckCustom;
    TColor lineBackColor_ = clBtnFace;
    TColor lineValueColor_{0x00FF00};
    TIndicatorBorder lineFrameType_ = TIndicatorBorder::ibNone;
    TColorKind lineFrameColorKind_ = TColorKind::ckCustom;
    TColor lineFrameColor_{0};
    int lineFrameWidth_ = 1;
};

class TMsHorzLineIndicator : public TMsLineIndicator {
    VELMORA_CLASS(TMsHorzLineIndicator, TMsLineIndicator)

protected:
    TOrient DefaultOrient() const override { return TOrient::oHorz; }
};

class TMsVertLineIndicator : public TMsLineIndicator {
    VELMORA_CLASS(TMsVertLineIndicator, TMsLineIndicator)
};

}  // namespace velmora
