#include "desktop/mimic/indicators/value_view.h"

#include "core/points/display_defaults.h"
#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/components/reader.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/os/cp1251.h"

namespace velmora {

// TMsGetViewValueValueExecItem

VELMORA_DESCRIBE(TMsGetViewValueValueExecItem) {
    using T = TMsGetViewValueValueExecItem;
    c.Property("SrcPointField", &T::SrcPointField, &T::SetSrcPointField).Default(kFieldValue);
}

TMsGetViewValueValueExecItem::TMsGetViewValueValueExecItem() {
    InitAs(TActionType::atGetViewValue);
    ResetValue();
}

TMsViewValue* TMsGetViewValueValueExecItem::View() const {
    return dynamic_cast<TMsViewValue*>(Owner());
}

void TMsGetViewValueValueExecItem::SetOwner(TComponent* owner) {
    if (owner == nullptr || dynamic_cast<TMsViewValue*>(owner) != nullptr) Inherited::SetOwner(owner);
}

void TMsGetViewValueValueExecItem::ResetValue() {
    type_ = TBasicType::Lreal;
    value_ = GetBasicTypeDefault(type_);
    status_ = 0;
    text_.clear();
    changed_ = false;
    textMode_ = false;
}

bool TMsGetViewValueValueExecItem::Prepare() {
    const bool prepared = Inherited::Prepare();
    ResetValue();
    textMode_ = prepared && SourcePointNumber() > 0 && IsTextPointField(SrcPointField());
    return prepared;
}

std::optional<TTypedValue> TMsGetViewValueValueExecItem::ReadSourceValue() {
    if (!textMode_) return Inherited::ReadSourceValue();
    TCustomScheme* const scheme = Scheme();
    if (scheme == nullptr) return std::nullopt;
    auto text = scheme->GetPointFieldText(SourcePointNumber(), SrcPointField());
    if (!text) return std::nullopt;
    changed_ = *text != text_;
    text_ = std::move(*text);
    return TTypedValue{TBasicType::None, {}};
}

void TMsGetViewValueValueExecItem::Apply() {
    TMsViewValue* const view = View();
    if (!IsRunTime() || view == nullptr) return;
    changed_ = false;
    const bool forced = firstApply_;
    if (textMode_) {
        if (ReadSourceValue()) changed_ = changed_ || forced;
    } else if (const auto value = GetSourceValue()) {
        changed_ = forced || value->type != type_ || CompareBasicValues(value->type, value_, value->value) != 0;
        if (changed_) {
            type_ = value->type;
            value_ = value->value;
        }
    }
    if (HasPointStatus()) {
        const auto status = GetSourceStatus();
        if (status && *status != status_) {
            status_ = *status;
            view->Invalidate();
        }
    }
    if (changed_) {
        view->ShowValue();
        if (forced) view->Invalidate();
    }
    firstApply_ = false;
}

void TMsGetViewValueValueExecItem::Refresh() {
    if (Owner() == nullptr) return;
    try {
        Apply();
    } catch (const Exception& error) {
        LogError("%s.%s - ошибка получения текущего значения: %s"_cp, error.Message());
    }
}

// TMsViewValue

TMsViewValue::TMsViewValue() {
    condition_.SetOwner(this);
    SetBorderType(TBorderType::btFlat);
    SetFillStyle(TBrushStyle::bsSolid);
    SetParentColor(false);
    SetFillColor(clWhite);
    SetWordWrap(false);
    lineVariant_ = 7;
    fillVariant_ = 7;
}

void TMsViewValue::Init() {
    Inherited::Init();
    SetDefaultRect(TRect::At({Left(), Top()}, {120, 21}), true);
    SetText(FormatText());
}

void TMsViewValue::Loaded() {
    Inherited::Loaded();
    // The text is never stored: a loaded view shows its format until it runs.
    SetText(FormatText());
}

void TMsViewValue::Invalidate() {
    ++invalidations_;
    Inherited::Invalidate();
}

void TMsViewValue::TextSettingChanged() {
    if (IsLoading()) return;
    SetText(FormatText());
}

void TMsViewValue::SetFormat(std::string_view format) {
    if (format == format_) return;
    format_ = format;
    TextSettingChanged();
}

void TMsViewValue::SetShowHexInt(bool show) {
    if (show == showHexInt_) return;
    showHexInt_ = show;
    Invalidate();
}

void TMsViewValue::SetSpacing(int spacing) {
    if (spacing < 0 || spacing == spacing_) return;
    spacing_ = spacing;
    BreakText();
    TextSettingChanged();
    Invalidate();
}

void TMsViewValue::SetValueLabel(std::string_view label) {
    if (label == valueLabel_) return;
    valueLabel_ = label;
    TextSettingChanged();
}

void TMsViewValue::SetValueLabelPosition(TViewValueLabelPos position) {
    if (position == valueLabelPosition_) return;
    valueLabelPosition_ = position;
    TextSettingChanged();
}

std::string TMsViewValue::PointFormat() {
    if (!IsRunTime() || condition_.ConfigError()) return {};
    TCustomScheme* const scheme = FindOwnerScheme(this);
    const std::int32_t point = condition_.SourcePointNumber();
    if (scheme == nullptr || point <= 0) return {};
    return scheme->GetPointFormat(point).value_or("");
}

std::string TMsViewValue::FormatText() {
    std::string text;
    if (IsDesignTime()) {
        text = format_;
    } else if (condition_.TextMode()) {
        text = condition_.Text();
    } else {
        const std::string format = format_.empty() ? PointFormat() : format_;
        text = FormatLiveValue(condition_.ValueType(), condition_.Value(), format, showHexInt_);
    }
    if (valueLabel_.empty()) return text;
    switch (valueLabelPosition_) {
        case TViewValueLabelPos::vlpLeft: return valueLabel_ + text;
        case TViewValueLabelPos::vlpRight: return text + valueLabel_;
        case TViewValueLabelPos::vlpAbove: return valueLabel_ + "\r\n" + text;
        case TViewValueLabelPos::vlpBelow: return text + "\r\n" + valueLabel_;
        default: return text;
    }
}

void TMsViewValue::ShowValue() {
    SetText(FormatText());
}

std::optional<TColor> TMsViewValue::GetStatusColors() const {
    if (!IsRunTime()) return std::nullopt;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr || scheme->StatusBits().empty() || !condition_.HasPointStatus()) return std::nullopt;
    const int found =
        ShmGetStatusColor(PointStatusWord{condition_.Status()}, scheme->StatusBits(), StatusLookup::NormalState);
    if (found < 0) return std::nullopt;
    return static_cast<TColor>(found);
}

TRect TMsViewValue::GetTextRect() const {
    TRect rect = Inherited::GetTextRect();
    switch (TextAlignment()) {
        case TAlignment::taLeftJustify: rect.left += spacing_; break;
        case TAlignment::taRightJustify: rect.right -= spacing_; break;
        default: break;
    }
    switch (TextLayout()) {
        case TTextLayout::tlTop: rect.top += spacing_; break;
        case TTextLayout::tlBottom: rect.bottom -= spacing_; break;
        default: break;
    }
    return rect;
}

void TMsViewValue::Paint(TCanvas& canvas) {
    canvas.font = ScaledFont();
    std::optional<TColor> status;
    if (statusFillColor_ || statusBorderColor_ || statusTextColor_) status = GetStatusColors();
    const auto pick = [&](bool use, TColor own) { return use && status ? *status : own; };
    PaintBackground(canvas, FillStyle(), pick(statusFillColor_, FillColor()), FillPatternColor());
    TRect rect = ClientRect();
    const int width = OrigSize().ScaleSize(BorderWidth());
    const int diameter = OrigSize().ScaleSize(BorderCurvature());
    const TColor border = pick(statusBorderColor_, BorderColor());
    if (SmoothEdges()) {
        DrawBorderSmoothInRect(canvas, BorderType(), BorderStyle(), rect, diameter, border, width);
    } else {
        DrawBorderInRect(canvas, BorderType(), BorderStyle(), rect, diameter, border, width);
    }
    TColor ink = pick(statusTextColor_, OrigFont().Color());
    if (!Enabled()) ink = clGrayText;
    PaintContent(canvas, OrigSize().ScaleRect(GetTextRect()), Text(), ink);
    if (Selected()) DrawAllElementCorners(canvas, *this);
}

// Run time

void TMsViewValue::Prepare() {
    blocked_ = true;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return;
    condition_.Prepare();
    blocked_ = condition_.ConfigError() && condition_.DisableOwnerOnConfigError();
    SetEnabled(!blocked_);
    if (blocked_) {
        scheme->LogWarningFmt("Просмотр значения %s: ОТКЛЮЧЕН."_cp, SchemeNamePath(*this));
        SetText("Отключено"_cp);
        SetCursor(TCursor::crDefault);
        return;
    }
    SetText("");
    SetCursor(HasUsableMenu(ContextMenu()) ? TCursor::crHandPoint : TCursor::crDefault);
}

bool TMsViewValue::WantsRefresh() {
    return IsRunTime() && !blocked_ && FindOwnerScheme(this) != nullptr;
}

void TMsViewValue::Refresh() {
    if (blocked_ || condition_.ConfigError()) return;
    condition_.Refresh();
}

void TMsViewValue::AddHint(TStringList& lines) {
    if (IsDesignTime()) {
        AddElementHint(lines, *this, ContextMenu(), "Просмотр значения"_cp);
        AddConditionHint(lines, &condition_, true);
    } else {
        AddConditionSourceHint(FindOwnerScheme(this), condition_, lines);
    }
}

TElementParamKinds TMsViewValue::GetParamKinds() {
    return Inherited::GetParamKinds() | param_kind::kTextAlignment | param_kind::kLine | param_kind::kFill |
           param_kind::kFont | param_kind::kCurrentValue;
}

TElementParamKinds TMsViewValue::GetParamKinds2() {
    return param_kind::kCurrentValue;
}

bool TMsViewValue::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kCurrentValue) {
        value = static_cast<TVelCustomGetStateExecItem*>(&condition_);
        return true;
    }
    return Inherited::GetParam(value, kind);
}

void TMsViewValue::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    // Old texts kept the source on the element. Whatever follows such a text's source is treated as read.
    const auto legacy = [&](std::string_view name, auto read) {
        filer.DefineProperty(
            name,
            [read](const TValueNode& value) {
                if (TReader* const reader = TReader::Current()) reader->TreatLaterErrorsAsHandled();
                try {
                    read(value);
                } catch (const Exception&) {
                }
            },
            nullptr, false);
    };
    TMsGetViewValueValueExecItem& c = condition_;
    legacy("SrcKind", [&c](const TValueNode& v) {
        const std::string_view names[] = {"skEmpty", "skPoint", "skVar"};
        for (int i = 0; i < 3; ++i) {
            if (EqualsNoCase(v.AsIdentifier(), names[i])) c.SetSrcKind(static_cast<TSchemeDataSourceKind>(i));
        }
    });
    legacy("SrcPointField", [&c](const TValueNode& v) { c.SetSrcPointField(v.AsInt()); });
    legacy("SrcPointId", [&c](const TValueNode& v) { c.SetSrcPointId(v.AsInt()); });
    legacy("SrcVarName", [&c](const TValueNode& v) { c.SetSrcVarName(v.AsString()); });
}

VELMORA_DESCRIBE(TMsViewValue) {
    using T = TMsViewValue;
    c.Redeclare("BorderType").Default(TBorderType::btFlat);
    c.Redeclare("FillStyle").Default(TBrushStyle::bsSolid);
    c.Redeclare("WordWrap").Default(false);
    c.Redeclare("ParentColor").Default(false);
    c.Redeclare("Text").Stored(false);
    c.Property("Format", &T::Format, &T::SetFormat);
    c.Object("GetValueConditions", &T::GetValueConditions, &T::SetGetValueConditions);
    c.Property("ShowHexInt", &T::ShowHexInt, &T::SetShowHexInt).Default(false);
    c.Property("Spacing", &T::Spacing, &T::SetSpacing).Default(4);
    c.Property("StatusBorderColor", &T::StatusBorderColor, &T::SetStatusBorderColor).Default(false);
    c.Property("StatusFillColor", &T::StatusFillColor, &T::SetStatusFillColor).Default(false);
    c.Property("StatusTextColor", &T::StatusTextColor, &T::SetStatusTextColor).Default(false);
    c.Property("ValueLabel", &T::ValueLabel, &T::SetValueLabel);
    c.Property("ValueLabelPosition", &T::ValueLabelPosition, &T::SetValueLabelPosition)
        .Default(TViewValueLabelPos::vlpNone);
}

}  // namespace velmora
