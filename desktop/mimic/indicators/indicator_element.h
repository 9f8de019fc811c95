// What every indicator shares: the range and the shown value, the scale's ticks and labels, frame, face, blind and
// units settings, the zones, the style slots, and the run-time life with its position condition. A concrete indicator
// supplies its paint data (the geometry cache that Build fills from the properties), its frame type and its painting.
// All pixel sizes are stored unscaled and scaled on use. A new value recomputes only what depends on it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/designer/base/element_palette.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/indicators/indicator_styles.h"
#include "desktop/mimic/indicators/indicator_types.h"
#include "desktop/mimic/indicators/indicator_zones.h"
#include "desktop/mimic/scheme/interfaces.h"
#include "platform/controls/graphics/ink.h"
#include "platform/controls/graphics/path.h"

namespace velmora {

class TCanvas;
class TMsCustomIndicatorElement;

// Scaled lengths: truncated toward zero, one step away from zero when more than rounding noise was dropped. Kept
// within a range that sums of coordinates cannot overflow, and 0 for NaN.
int RoundAway(double value);

// The condition that reads the shown value at run time; only an indicator owns it.
class TMsGetIndicatorPositionExecItem : public TGetPositionExecItem {
    VELMORA_CLASS(TMsGetIndicatorPositionExecItem, TGetPositionExecItem)

    void SetOwner(TComponent* owner) override;
};

struct TTickCount {
    int count = 2;
    double first = 0;  // the first multiple of the step above Min
};

struct TIndicatorLabel {
    std::string text;  // at most 27 characters
    TRect first;       // on the top or left, or the outer side of a dial
    TRect second;
};

struct TIndicatorLabels {
    double firstValue = 0;
    int width = 0;  // margins included
    int height = 0;
    std::vector<TIndicatorLabel> items;
};

struct TTickLengths {
    int subMinor = 0;
    int minor = 0;
    int major = 0;
};

// The geometry cache of an indicator, and the helpers every concrete cache uses.
class TCustomIndicatorPaintData {
public:
    static constexpr int kMaxTicks = 10000;
    static constexpr int kMaxLabelLength = 27;

    virtual ~TCustomIndicatorPaintData() = default;
    virtual void Build(TMsCustomIndicatorElement& /*element*/) {}

    // Min, every multiple of the step strictly inside the range, and Max. A step of 0, and a kind that would number
    // more than kMaxTicks, gives only the two ends.
    static TTickCount CountTicks(const TMsCustomIndicatorElement& element, double step);
    // Fills the texts of `count` labels and their size, margins included.
    static void BuildLabels(const TMsCustomIndicatorElement& element, TIndicatorLabels& labels, double majorFirst,
                            int count);
    static TTickLengths GetScaledTickLengths(const TMsCustomIndicatorElement& element);
    // The band of the ticks (thick) and of the zones (thin).
    static void GetTickExtents(const TMsCustomIndicatorElement& element, int& thick, int& thin);
    static TRect GetInnerRect(const TMsCustomIndicatorElement& element);
    static int GetFrameAllowance(const TMsCustomIndicatorElement& element);
};

class TMsCustomIndicatorElement : public TCustomControlWithContextMenu,
                                  public IElementHint,
                                  public ISchemeObjectNotify,
                                  public ISchemeRefresh,
                                  public IVelFlipTool {
    VELMORA_CLASS(TMsCustomIndicatorElement, TCustomControlWithContextMenu)

    static constexpr double kValueTolerance = 1e-6;

    TMsCustomIndicatorElement();
    ~TMsCustomIndicatorElement() override;

    TIndicatorKind Kind() const { return kind_; }
    // While the scheme reader fills the element, before its Loaded: writers store what they are given.
    bool Reading() const { return IsLoading() && !inLoaded_; }

    double Min() const { return min_; }
    void SetMin(double value);
    double Max() const { return max_; }
    void SetMax(double value);
    double Position() const { return position_; }
    void SetPosition(double value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);

    TIndicatorZones& Zones() { return zones_; }
    const TIndicatorZones& Zones() const { return zones_; }
    void SetZones(const TIndicatorZones& zones);
    bool ShowZones() const { return showZones_; }
    void SetShowZones(bool show);
    bool ShowUnits() const { return showUnits_; }
    void SetShowUnits(bool show);
    const std::string& Units() const { return units_; }
    void SetUnits(std::string_view units);
    TUnitsPlace UnitsPlace() const { return unitsPlace_; }
    void SetUnitsPlace(TUnitsPlace place);
    int UnitsOffset() const { return unitsOffset_; }
    // The designer's change: the caption goes where it says.
    void SetUnitsOffset(int offset);
    TElementFontParams& UnitsFont() { return unitsFont_; }
    const TElementFontParams& UnitsFont() const { return unitsFont_; }

    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor color);
    std::int32_t BackImageId() const { return backImageId_; }
    void SetBackImageId(std::int32_t id);
    TIndicatorImageStyle BackImageStyle() const { return backImageStyle_; }
    void SetBackImageStyle(TIndicatorImageStyle style);
    TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(TColor color);
    int FrameWidth() const { return frameWidth_; }
    void SetFrameWidth(int width);
    int FrameCurvature() const { return frameCurvature_; }
    void SetFrameCurvature(int curvature);

    bool ShowAxis() const { return showAxis_; }
    void SetShowAxis(bool show);
    int AxisWidth() const { return axisWidth_; }
    void SetAxisWidth(int width);
    TColor AxisColor() const { return axisColor_; }
    void SetAxisColor(TColor color);
    bool ShowTicks() const { return showTicks_; }
    void SetShowTicks(bool show);
    TIndicatorTickPlace TickPlace() const { return tickPlace_; }
    void SetTickPlace(TIndicatorTickPlace place);

    // Sub-minor, minor and major ticks.
    enum class TickKind { SubMinor, Minor, Major };
    struct TickSettings {
        double step;
        int length;
        int width;
        bool visible;
    };
    const TickSettings& Ticks(TickKind kind) const { return ticks_[static_cast<int>(kind)]; }
    void SetTickStep(TickKind kind, double step);
    void SetTickLength(TickKind kind, int length);
    void SetTickWidth(TickKind kind, int width);
    void SetTickVisible(TickKind kind, bool visible);

    bool ShowValues() const { return showValues_; }
    void SetShowValues(bool show);
    const std::string& ValueFormat() const { return valueFormat_; }
    void SetValueFormat(std::string_view format);
    double ValuesScale() const { return valuesScale_; }
    void SetValuesScale(double scale);
    const std::string& ValueMinMark() const { return valueMinMark_; }
    void SetValueMinMark(std::string_view mark);
    const std::string& ValueMaxMark() const { return valueMaxMark_; }
    void SetValueMaxMark(std::string_view mark);
    TLabelShow LabelShow() const { return labelShow_; }
    void SetLabelShow(TLabelShow show);

    bool ShowBlind() const { return showBlind_; }
    void SetShowBlind(bool show);
    TBlindStyle BlindStyle() const { return blindStyle_; }
    void SetBlindStyle(TBlindStyle style);
    TColor BlindFillColor() const { return blindFillColor_; }
    void SetBlindFillColor(TColor color);
    bool BlindShowFrame() const { return blindShowFrame_; }
    void SetBlindShowFrame(bool show);
    int BlindWallViewSize() const { return blindWallViewSize_; }
    int BlindCircleRadius() const { return blindCircleRadius_; }
    int BlindCircleViewSize() const { return blindCircleViewSize_; }
    // The designer's changes: each switches the blind to bsUser.
    void SetBlindWallViewSize(int size);
    void SetBlindCircleRadius(int radius);
    void SetBlindCircleViewSize(int size);
    bool BlindColorIsFillColor() const { return blindFillColor_ == fillColor_; }

    int StdColorStyle() const { return colorSlot_.index; }
    void SetStdColorStyle(int id) { SelectStyle(colorSlot_, id); }
    int StdDeviceStyle() const { return deviceSlot_.index; }
    void SetStdDeviceStyle(int id) { SelectStyle(deviceSlot_, id); }
    // The detected style of a slot: axis, frame, value, ticks.
    int AxisStyle() const { return axisSlot_.index; }
    int FrameStyle() const { return frameSlot_.index; }
    int ValueStyle() const { return valueSlot_.index; }
    int TicksStyle() const { return ticksSlot_.index; }

    TMsGetIndicatorPositionExecItem& PositionConditions() { return positionConditions_; }
    void SetPositionConditions(const TMsGetIndicatorPositionExecItem& condition) {
        positionConditions_.Assign(condition);
    }
    bool Blocked() const { return blocked_; }

    const TCustomIndicatorPaintData& PaintData() const { return *paintData_; }
    TCustomIndicatorPaintData& PaintData() { return *paintData_; }
    double Scale() const { return OrigSize().Scale(); }
    int ScaleRound(int value) const { return RoundAway(value * Scale()); }
    // Scale-rounded, and 1 for anything below 2.
    int ScaleAtLeast1(int value) const;
    // FrameWidth when there is a frame, else 0; unscaled.
    int FrameBorderWidth() const;
    // How often it asked to be painted again.
    int Invalidations() const { return invalidations_; }

    // Refresh levels: styles detected again; that and a repaint; the geometry built again and repainted.
    void ApplyStyles();
    void Redraw();
    void Rebuild();

    virtual bool TicksShown() const { return showTicks_; }
    virtual bool ValuesShown() const { return false; }
    virtual TIndicatorBorder GetFrameType() const = 0;
    // Each class accepts the frame types that it can draw.
    virtual void SetFrameType(TIndicatorBorder /*type*/) {}

    void Invalidate() override;
    // The inside of the frame, which pointer and zones stay within.
    TPath InnerFrameRegion() const { return FrameRegion(ClientRect(), true); }

    // ISchemeRefresh
    void Refresh() override;
    bool WantsRefresh() override;
    void Prepare() override;
    // IElementHint
    void AddHint(TStringList& lines) override;
    // ISchemeObjectNotify
    void VarDeleted(std::string_view name) override { positionConditions_.VarDeleted(name); }
    void VarsDeleted(const TStringList& names) override { positionConditions_.VarsDeleted(names); }
    void VarRenamed(std::string_view oldName, std::string_view newName) override {
        positionConditions_.VarRenamed(oldName, newName);
    }
    void RemapPointIds(const TStringList& map) override { positionConditions_.RemapPointIds(map); }
    void RemapObjectIds(TMediaKind kind, const TStringList& map) override;
    // IVelFlipTool
    bool CanFlip(TFlipType /*flip*/) override { return false; }
    bool CanRotate(TRotateType /*rotate*/) override { return false; }
    void Flip(TFlipType /*flip*/) override {}
    void Rotate(TRotateType /*rotate*/) override {}

    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& value, TElementParamKinds kind) override;
    void UpdateScale() override;

protected:
    struct TStyleSlot {
        int index = 0;
        const TIndicatorStyleList* list = nullptr;
    };

    void Init() override;
    void Loaded() override;
    void Paint(TCanvas& canvas) override;
    void ScaleHook() override { UpdateGeometry(); }
    void FontChanged() override;
    void ColorChanged() override;

    virtual void UpdateGeometry();
    virtual void PositionChanged() { Invalidate(); }
    virtual std::unique_ptr<TCustomIndicatorPaintData> CreatePaintData() = 0;
    virtual void PaintAll(TCanvas& canvas) = 0;
    virtual void PaintBackground(TCanvas& canvas);
    virtual void PaintFrame(TCanvas& canvas);
    virtual void PaintBlind(TCanvas& /*canvas*/, const TPen& /*pen*/) {}
    // The outline of the frame, inner when asked: what the pointer and the zones are clipped to.
    virtual TPath FrameRegion(const TRect& rect, bool inner) const;
    virtual void SetDefaultSize();
    virtual void InitStyleSlots();
    void PaintBlindOutline(TCanvas& canvas);
    // The frame rectangle for a pen of width w: right and bottom pixel less, deflated by w div 2 when w > 1.
    TRectF FrameRect(const TRect& client, int width) const;

    void Register(TStyleSlot& slot, int listId);
    void SelectStyle(TStyleSlot& slot, int id);
    void SetKind(TIndicatorKind kind) { kind_ = kind; }
    // What a dial's build works out for its units caption and blind, kept without the writers, which would make
    // them the user's own.
    void StoreComputedSizes(std::optional<int> unitsOffset, std::optional<int> wall, std::optional<int> circleRadius,
                            std::optional<int> circleView);
    // Through a change of the geometry, or of the paint only.
    template <class Field, class Value>
    bool ChangeAnd(Field& field, Value value, void (TMsCustomIndicatorElement::*then)()) {
        if (field == value) return false;
        field = value;
        if (!Reading()) (this->*then)();
        return true;
    }

    TStyleSlot axisSlot_, colorSlot_, deviceSlot_, frameSlot_, ticksSlot_, valueSlot_;

private:
    void OnConditionValue();

    TIndicatorKind kind_ = TIndicatorKind::None;
    TMsGetIndicatorPositionExecItem positionConditions_;
    int spacing_ = 4;
    std::unique_ptr<TCustomIndicatorPaintData> paintData_;
    double min_ = 0;
    double max_ = 100;
    double position_ = 0;
    TIndicatorZones zones_{this};
    bool showZones_ = true;
    bool showUnits_ = true;
    std::string units_;
    TUnitsPlace unitsPlace_ = TUnitsPlace::upInsideAxis1;
    int unitsOffset_ = 75;
    TElementFontParams unitsFont_;
    TColor fillColor_{0xFFFFFF};
    std::int32_t backImageId_ = 0;
    TIndicatorImageStyle backImageStyle_ = TIndicatorImageStyle::iisStretch;
    TColor frameColor_{0};
    int frameWidth_ = 7;
    int frameCurvature_ = 20;
    bool showAxis_ = true;
    int axisWidth_ = 2;
    TColor axisColor_{0};
    bool showTicks_ = true;
    TIndicatorTickPlace tickPlace_ = TIndicatorTickPlace::tplBottomRight;
    std::array<TickSettings, 3> ticks_{{{5, 5, 1, true}, {10, 10, 1, true}, {20, 15, 2, true}}};
    bool showValues_ = true;
    std::string valueFormat_;
    double valuesScale_ = 1;
    std::string valueMinMark_;
    std::string valueMaxMark_;
    TLabelShow labelShow_ = TLabelShow::lsMajorAll;
    bool showBlind_ = false;
    TBlindStyle blindStyle_ = TBlindStyle::bsFlat;
    TColor blindFillColor_{0};
    bool blindShowFrame_ = true;
    int blindWallViewSize_ = 50;
    int blindCircleRadius_ = 40;
    int blindCircleViewSize_ = 50;
    bool blocked_ = true;
    bool inLoaded_ = false;
    int invalidations_ = 0;
    std::vector<TStyleSlot*> registered_;
};

}  // namespace velmora
