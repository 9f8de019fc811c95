#include "desktop/mimic/ranges/range_input.h"

#include <cmath>

#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/exception.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TRangeToolTip) {}

TRangeToolTip::TRangeToolTip() {
    SetTabStop(false);
    SetColor(clInfoBk);
}

void TRangeToolTip::SetTip(std::string_view text, const TFontData& font) {
    SetText(text);
    Font().SetData(font);
    const TSize extent = FontMetrics(font).TextExtent(text);
    SetSize({extent.width + 2 * kPadding, extent.height + 2 * kPadding});
    Invalidate();
}

void TRangeToolTip::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client, clInfoBk);
    canvas.FrameRect(client, clInfoText);
    canvas.font.color = clInfoText;
    canvas.TextOut({kPadding, kPadding}, Text());
}

VELMORA_DESCRIBE(TMsRangeInput) {}

double TMsRangeInput::AsDouble(const TBasicValue& value) const {
    const double number = BasicValueToFloat(DiapasonTypeNo(), value).value_or(0);
    return std::isnan(number) ? 0 : number;
}

TBasicValue TMsRangeInput::FromDouble(double value) const {
    TBasicValue converted = ConvertLRealToBasicValue(DiapasonTypeNo(), value).value_or(Minimum());
    const_cast<TMsRangeInput*>(this)->ClampPosition(converted);
    return converted;
}

bool TMsRangeInput::Acts() const {
    return IsRunTime() && FindOwnerScheme(this) != nullptr && Enabled() && Visible() && !DisabledByConfig();
}

void TMsRangeInput::ClampPosition(TBasicValue& value) {
    const TBasicType type = DiapasonTypeNo();
    if (CompareBasicValues(type, value, Maximum()) > 0) value = Maximum();
    if (CompareBasicValues(type, value, Minimum()) < 0) value = Minimum();
}

void TMsRangeInput::Trace(std::string_view text) const {
    if (TCustomScheme* const scheme = FindOwnerScheme(this)) scheme->LogTraceFmt(text, GetNamePath());
}

bool TMsRangeInput::StepAndSend(bool lineStep, bool up, std::string_view trace) {
    if (!Acts()) return false;
    TBasicValue value = Position();
    if (!StepPosition(value, lineStep, up)) return false;
    Trace(trace);
    ChangePosition(value);
    return true;
}

void TMsRangeInput::SendValue(const TBasicValue& value, std::string_view trace) {
    if (!Acts() || CompareBasicValues(DiapasonTypeNo(), value, Position()) == 0) return;
    if (!trace.empty()) Trace(trace);
    ChangePosition(value);
}

std::string TMsRangeInput::ToolTipText(const TBasicValue& value) const {
    if (ToolTipFormat().empty()) return BasicValueToStr(DiapasonTypeNo(), value);
    try {
        return FormatBasicValue(DiapasonTypeNo(), value, ToolTipFormat());
    } catch (const Exception&) {
        return "?";
    }
}

void TMsRangeInput::ShowTip() {
    if (PositionToolTip() == TToolTipPlace::ttpNone || Parent() == nullptr) return;
    tipOpen_ = true;
    ShowPositionToolTip();
}

void TMsRangeInput::HideTip() {
    tipOpen_ = false;
    HidePositionToolTip();
    tip_.Reset();
}

void TMsRangeInput::PlaceTip(std::string_view text, const std::function<TPoint(TSize)>& corner) {
    if (!tipOpen_ || Parent() == nullptr) return;
    if (!tip_) {
        tip_ = NewOwned<TRangeToolTip>();
        tip_->SetParent(Parent());
    }
    tip_->SetTip(text, ScaledFont());
    const TSize size = tip_->BoundsRect().Size();
    const TPoint place = corner(size);
    tip_->SetBounds(TRect::At({Left() + place.x, Top() + place.y}, size));
    tip_->BringToFront();
}

void TMsRangeInput::Done() {
    tip_.Reset();
    Inherited::Done();
}

void TMsRangeInput::SetScale(double value) {
    if (value > 0 && std::isfinite(value)) Inherited::SetScale(value);
}

void TMsRangeInput::SetOrient(TOrient orient) {
    if (orient == Orient()) return;
    Inherited::SetOrient(orient);
    if (!IsLoading()) {
        const TRect& orig = OrigSize().OrigRect();
        SetOrigRect(TRect::At(orig.TopLeft(), {orig.Height(), orig.Width()}));
    }
    ScaleHook();
    SetChanged(true);
    Invalidate();
}

void TMsRangeInput::Prepare() {
    Inherited::Prepare();
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr || Enabled()) return;
    scheme->LogWarningFmt(BlockedText(), GetNamePath());
    SetCursor(TCursor::crDefault);
}

TElementParamKinds TMsRangeInput::GetParamKinds() {
    using namespace param_kind;
    return Inherited::GetParamKinds() | kCurrentValue | kEnabledCondition | kMinimumValue | kMaximumValue;
}

void TMsRangeInput::AddHint(TStringList& lines) {
    if (!IsDesignTime()) {
        if (!ToolTipShown()) AddConditionSourceHint(FindOwnerScheme(this), CurrentValConditions(), lines);
        return;
    }
    AddElementHint(lines, *this, ContextMenu(), Caption());
    AddConditionHint(lines, &CurrentValConditions(), true);
    AddConditionHint(lines, &DiapasonMaxConditions(), true);
    AddConditionHint(lines, &DiapasonMinConditions(), true);
    AddConditionHint(lines, &EnableConditions(), true);
    AddEventExecutorHint(lines, &GetChangedPosExecutor(), true);
}

void TMsRangeInput::SetFocused(bool focused) {
    if (!focused) AbandonPress();
    Inherited::SetFocused(focused);
}

void TMsRangeInput::CaptureLost() {
    Inherited::CaptureLost();
    AbandonPress();
}

void TMsRangeInput::VisibleChanged() {
    Inherited::VisibleChanged();
    if (!Visible()) AbandonPress();
}

void TMsRangeInput::EnabledChanged() {
    if (!Enabled()) AbandonPress();
    Inherited::EnabledChanged();
}

}  // namespace velmora
