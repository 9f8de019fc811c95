// The value view: a framed text that shows the live value of a point field or a scheme variable, formatted, with a
// fixed label beside, above or below it, optionally coloured by the point's status. The text is made again only
// when the value, the text or the status changes.
#pragma once

#include <string>

#include "desktop/designer/elements/element.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/scheme/interfaces.h"

namespace velmora {

class TMsViewValue;

VELMORA_ENUM(TViewValueLabelPos, vlpNone, vlpLeft, vlpRight, vlpAbove, vlpBelow);
// The source kinds of old texts, which stored them on the element.
VELMORA_ENUM(TViewValueSrc, skEmpty, skPoint, skVar);

class TMsGetViewValueValueExecItem : public TGetPositionExecItem {
    VELMORA_CLASS(TMsGetViewValueValueExecItem, TGetPositionExecItem)

    TMsGetViewValueValueExecItem();

    // Only a value view owns it.
    void SetOwner(TComponent* owner) override;
    bool Prepare() override;
    std::optional<TTypedValue> ReadSourceValue() override;
    void Refresh() override;

    TBasicType ValueType() const { return type_; }
    const TBasicValue& Value() const { return value_; }
    std::uint32_t Status() const { return status_; }
    const std::string& Text() const { return text_; }
    bool TextMode() const { return textMode_; }

private:
    TMsViewValue* View() const;
    void ResetValue();
    void Apply();

    TBasicValue value_;
    TBasicType type_ = TBasicType::Lreal;
    std::uint32_t status_ = 0;
    std::string text_;
    bool changed_ = false;
    bool textMode_ = false;
};

class TMsViewValue : public TVelCustomText, public IElementHint, public ISchemeObjectNotify, public ISchemeRefresh {
    VELMORA_CLASS(TMsViewValue, TVelCustomText)

    TMsViewValue();

    TMsGetViewValueValueExecItem& GetValueConditions() { return condition_; }
    void SetGetValueConditions(const TMsGetViewValueValueExecItem& condition) { condition_.Assign(condition); }
    const std::string& Format() const { return format_; }
    void SetFormat(std::string_view format);
    bool ShowHexInt() const { return showHexInt_; }
    void SetShowHexInt(bool show);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    const std::string& ValueLabel() const { return valueLabel_; }
    void SetValueLabel(std::string_view label);
    TViewValueLabelPos ValueLabelPosition() const { return valueLabelPosition_; }
    void SetValueLabelPosition(TViewValueLabelPos position);
    bool StatusFillColor() const { return statusFillColor_; }
    void SetStatusFillColor(bool on) { statusFillColor_ = on; }
    bool StatusBorderColor() const { return statusBorderColor_; }
    void SetStatusBorderColor(bool on) { statusBorderColor_ = on; }
    bool StatusTextColor() const { return statusTextColor_; }
    void SetStatusTextColor(bool on) { statusTextColor_ = on; }
    bool Blocked() const { return blocked_; }

    // The text to show: the format at design time, else the live value with its label.
    std::string FormatText();
    // The colour of the status bits, when the value has a status and the scheme a table.
    std::optional<TColor> GetStatusColors() const;
    // The point's own display format at run time.
    std::string PointFormat();
    // Makes the text again from the condition's value.
    void ShowValue();
    // How often it asked to be painted again.
    int Invalidations() const { return invalidations_; }
    void Invalidate() override;

    TRect GetTextRect() const override;
    bool ContainsPoint(TPoint point) override { return ClientRect().Contains(point); }
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    void DefineProperties(TFiler& filer) override;

    // ISchemeRefresh
    void Refresh() override;
    bool WantsRefresh() override;
    void Prepare() override;
    // IElementHint
    void AddHint(TStringList& lines) override;
    // ISchemeObjectNotify
    void VarDeleted(std::string_view name) override { condition_.VarDeleted(name); }
    void VarsDeleted(const TStringList& names) override { condition_.VarsDeleted(names); }
    void VarRenamed(std::string_view oldName, std::string_view newName) override {
        condition_.VarRenamed(oldName, newName);
    }
    void RemapPointIds(const TStringList& map) override { condition_.RemapPointIds(map); }

protected:
    void Init() override;
    void Loaded() override;
    void Paint(TCanvas& canvas) override;

private:
    void TextSettingChanged();

    TMsGetViewValueValueExecItem condition_;
    std::string format_;
    bool showHexInt_ = false;
    int spacing_ = 4;
    std::string valueLabel_;
    TViewValueLabelPos valueLabelPosition_ = TViewValueLabelPos::vlpNone;
    bool statusFillColor_ = false;
    bool statusBorderColor_ = false;
    bool statusTextColor_ = false;
    bool blocked_ = true;
    int invalidations_ = 0;
};

}  // namespace velmora
