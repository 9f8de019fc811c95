#include "desktop/mimic/elements/range_control.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/class_builder.h"
#include "platform/controls/published.h"

namespace velmora {
namespace {

bool Accepted(TBasicType type) {
    const int code = static_cast<int>(type);
    return code >= 0 && code <= 15 && (TCustomControlDiapasonValueElement::kRangeTypes >> code & 1) != 0;
}

}  // namespace

VELMORA_DESCRIBE(TOnChangedPosEvent) {}

bool TOnChangedPosEvent::AllowsActionType(TActionType type) const {
    using enum TActionType;
    constexpr TActionTypes kAllowed{atSendValue, atSendPosition, atSendStatus, atPassword, atConfirmation};
    return kAllowed.Has(type);
}

VELMORA_DESCRIBE(TCustomControlDiapasonValueElement) {
    using T = TCustomControlDiapasonValueElement;
    c.Property("AutoInc", &T::AutoInc, &T::SetAutoInc).Default(true);
    c.Property("AutoIncTime", &T::AutoIncTime, &T::SetAutoIncTime).Default(500);
    c.Object("CurrentValConditions", &T::CurrentValConditions);
    c.Object("DiapasonMaxConditions", &T::DiapasonMaxConditions);
    c.Object("DiapasonMinConditions", &T::DiapasonMinConditions);
    c.Property("Orient", &T::Orient, &T::SetOrient).Default(TOrient::oVert);
    c.Property("PositionToolTip", &T::PositionToolTip, &T::SetPositionToolTip).Default(TToolTipPlace::ttpNone);
    c.Redeclare("TabStop").Default(true);
    c.Property("ToolTipFormat", &T::ToolTipFormat, &T::SetToolTipFormat);
    c.Property("DiapasonTypeNo", &T::StoredTypeNo, &T::SetStoredTypeNo).Default(3);
    // Declared defaults, so that a step set back to its default still yields to a template and undo restores it.
    c.Property("LineIncrementStr", &T::LineIncrementStr, &T::SetLineIncrementStr).Default(std::string{"1"});
    c.Property("PageIncrementStr", &T::PageIncrementStr, &T::SetPageIncrementStr).Default(std::string{"5"});
    c.Property("PositionStr", &T::PositionStr, &T::SetPositionStr).Default(std::string{"0"});
}

TCustomControlDiapasonValueElement::TCustomControlDiapasonValueElement() {
    minConditions_.SetOwner(this);
    maxConditions_.SetOwner(this);
    positionConditions_.SetOwner(this);
    minConditions_.OnChange = [this](TObject&) { RangeConditionsChanged(); };
    maxConditions_.OnChange = [this](TObject&) { RangeConditionsChanged(); };
}

void TCustomControlDiapasonValueElement::SetDiapasonTypeNo(TBasicType type) {
    if (type == type_ || !Accepted(type)) return;
    for (TBasicValue* const value : {&minimum_, &maximum_, &lineIncrement_, &pageIncrement_, &position_}) {
        *value = ConvertBasicValueDef(type_, type, *value);
    }
    minConditions_.SetValueTypeNo(type);
    maxConditions_.SetValueTypeNo(type);
    type_ = type;
}

void TCustomControlDiapasonValueElement::SetAutoIncTime(int milliseconds) {
    if (milliseconds > 0) autoIncTime_ = milliseconds;
}

std::optional<TBasicValue> TCustomControlDiapasonValueElement::ParsedValue(std::string_view text) const {
    try {
        return StoredTextToBasicValue(type_, text);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

void TCustomControlDiapasonValueElement::SetLineIncrementStr(std::string_view text) {
    if (const auto value = ParsedValue(text); value && *value != lineIncrement_) {
        lineIncrement_ = *value;
        SetChanged(true);
    }
}

void TCustomControlDiapasonValueElement::SetPageIncrementStr(std::string_view text) {
    if (const auto value = ParsedValue(text); value && *value != pageIncrement_) {
        pageIncrement_ = *value;
        SetChanged(true);
    }
}

void TCustomControlDiapasonValueElement::SetPositionStr(std::string_view text) {
    if (const auto value = ParsedValue(text)) SetPositionValue(*value);
}

TOnChangedPosEvent& TCustomControlDiapasonValueElement::GetChangedPosExecutor() {
    if (!executor_) {
        executor_ = NewNamedExecutor<TOnChangedPosEvent>(this);
    }
    return *executor_;
}

bool TCustomControlDiapasonValueElement::SetPositionValue(const TBasicValue& value) {
    if (CompareBasicValues(type_, value, position_) == 0) return false;
    position_ = value;
    ClampPosition(position_);
    ScaleHook();
    SetChanged(true);
    Invalidate();
    return true;
}

void TCustomControlDiapasonValueElement::ChangePosition(const TBasicValue& value) {
    if (!executor_ || executor_->DisabledByConfig()) return;
    SetPositionValue(value);
    executor_->Execute();
}

bool TCustomControlDiapasonValueElement::StepPosition(TBasicValue& value, bool lineStep, bool up) {
    const bool allowed =
        up ? CompareBasicValues(type_, value, maximum_) < 0 : CompareBasicValues(type_, value, minimum_) > 0;
    if (!allowed) return false;
    const double step = BasicValueToFloat(type_, lineStep ? lineIncrement_ : pageIncrement_).value_or(0);
    const double now = BasicValueToFloat(type_, value).value_or(0);
    if (const auto next = ConvertLRealToBasicValue(type_, up ? now + step : now - step)) value = *next;
    ClampPosition(value);
    return true;
}

void TCustomControlDiapasonValueElement::SetMinimumValue(TBasicValue value) {
    if (CompareBasicValues(type_, value, maximum_) > 0) value = maximum_;
    if (CompareBasicValues(type_, value, minimum_) == 0) return;
    minimum_ = value;
    ClampPosition(position_);
    SetChanged(true);
}

void TCustomControlDiapasonValueElement::SetMaximumValue(TBasicValue value) {
    if (CompareBasicValues(type_, value, minimum_) < 0) value = minimum_;
    if (CompareBasicValues(type_, value, maximum_) == 0) return;
    maximum_ = value;
    ClampPosition(position_);
    SetChanged(true);
}

void TCustomControlDiapasonValueElement::SetRange(const TBasicValue& a, const TBasicValue& b) {
    const bool ordered = CompareBasicValues(type_, a, b) <= 0;
    minimum_ = ordered ? a : b;
    maximum_ = ordered ? b : a;
    ScaleHook();
    Invalidate();
}

std::optional<TBasicValue> TCustomControlDiapasonValueElement::FromCondition(
    TVelCustomGetStateExecItem& condition) const {
    if (condition.ConfigError()) return std::nullopt;
    const auto source = condition.ReadSourceValue();
    if (!source || GetTypeConversionKind(static_cast<int>(source->type), static_cast<int>(type_)) == 0) {
        return std::nullopt;
    }
    return ConvertBasicValueDef(source->type, type_, source->value);
}

void TCustomControlDiapasonValueElement::ApplyRangeConditions() {
    TBasicValue low = minimum_, high = maximum_;
    bool changed = false;
    if (const auto value = FromCondition(minConditions_); value && CompareBasicValues(type_, *value, low) != 0) {
        low = *value;
        changed = true;
    }
    if (const auto value = FromCondition(maxConditions_); value && CompareBasicValues(type_, *value, high) != 0) {
        high = *value;
        changed = true;
    }
    if (!changed) return;
    SetRange(low, high);
    ScaleHook();
    Invalidate();
}

void TCustomControlDiapasonValueElement::ApplyPositionCondition() {
    // A value from the process is shown as it is: no clamping, no change notice, no actions.
    if (positionConditions_.ConfigError()) return;
    const auto source = positionConditions_.ReadSourceValue();
    if (!source || GetTypeConversionKind(static_cast<int>(source->type), static_cast<int>(type_)) == 0) return;
    const TBasicValue value = ConvertBasicValueDef(source->type, type_, source->value);
    if (CompareBasicValues(type_, value, position_) == 0) return;
    position_ = value;
    ScaleHook();
    Invalidate();
}

void TCustomControlDiapasonValueElement::RangeConditionsChanged() {
    if (IsDesignTime() && !IsLoading()) ApplyRangeConditions();
}

void TCustomControlDiapasonValueElement::StartAutoInc() {
    if (!IsRunTime() || !autoInc_ || timerCount_ > 0) return;
    timerCount_ = 1;
    ticked_ = false;
    timer_.Start(std::chrono::milliseconds{autoIncTime_}, [this] { AutoIncTick(); });
}

void TCustomControlDiapasonValueElement::StopAutoInc() {
    if (!IsRunTime() || !autoInc_) return;
    timerCount_ = 0;
    timer_.Stop();
}

void TCustomControlDiapasonValueElement::ShowPositionToolTip() {
    if (positionToolTip_ == TToolTipPlace::ttpNone) return;
    UpdateToolTip();
    toolTipShown_ = true;
}

std::optional<TTypedValue> TCustomControlDiapasonValueElement::GetValue(TElementValueKind kind) {
    switch (kind) {
        case TElementValueKind::Position: return TTypedValue{type_, position_};
        case TElementValueKind::Minimum: return TTypedValue{type_, minimum_};
        case TElementValueKind::Maximum: return TTypedValue{type_, maximum_};
        default: return std::nullopt;
    }
}

bool TCustomControlDiapasonValueElement::SupportsKind(TElementValueKind kind) {
    return kind == TElementValueKind::Position || kind == TElementValueKind::Minimum ||
           kind == TElementValueKind::Maximum;
}

bool TCustomControlDiapasonValueElement::SetValue(TElementValueKind kind, const TTypedValue& value) {
    if (!SupportsKind(kind)) return false;
    try {
        if (!Accepted(value.type)) return true;
        SetDiapasonTypeNo(value.type);
        if (kind == TElementValueKind::Position) {
            SetPositionValue(value.value);
        } else if (kind == TElementValueKind::Minimum) {
            SetMinimumValue(value.value);
        } else {
            SetMaximumValue(value.value);
        }
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TCustomControlDiapasonValueElement::GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) {
    executors.push_back(&GetChangedPosExecutor());
}

TVelCustomEventExecutor* TCustomControlDiapasonValueElement::GetEventExecutor(std::uint8_t eventKind) {
    TOnChangedPosEvent& executor = GetChangedPosExecutor();
    return eventKind == static_cast<std::uint8_t>(executor.EventType()) ? &executor : nullptr;
}

template <class Notice>
void TCustomControlDiapasonValueElement::ToConditions(Notice notice) {
    notice(EnableConditions());
    notice(positionConditions_);
    notice(minConditions_);
    notice(maxConditions_);
}

void TCustomControlDiapasonValueElement::VarDeleted(std::string_view name) {
    ToConditions([&](TVelCustomGetStateExecItem& condition) { condition.VarDeleted(name); });
    if (executor_) executor_->VarDeleted(name);
}

void TCustomControlDiapasonValueElement::VarsDeleted(const TStringList& names) {
    ToConditions([&](TVelCustomGetStateExecItem& condition) { condition.VarsDeleted(names); });
    if (executor_) executor_->VarsDeleted(names);
}

void TCustomControlDiapasonValueElement::VarRenamed(std::string_view oldName, std::string_view newName) {
    ToConditions([&](TVelCustomGetStateExecItem& condition) { condition.VarRenamed(oldName, newName); });
    if (executor_) executor_->VarRenamed(oldName, newName);
}

void TCustomControlDiapasonValueElement::RemapPointIds(const TStringList& map) {
    ToConditions([&](TVelCustomGetStateExecItem& condition) { condition.RemapPointIds(map); });
}

void TCustomControlDiapasonValueElement::Prepare() {
    SetDisabledByConfig(true);
    if (!IsRunTime() || FindOwnerScheme(this) == nullptr) return;
    bool disabled = false;
    for (TVelCustomGetStateExecItem* const condition : {static_cast<TVelCustomGetStateExecItem*>(&EnableConditions()),
                                                        static_cast<TVelCustomGetStateExecItem*>(&positionConditions_),
                                                        static_cast<TVelCustomGetStateExecItem*>(&maxConditions_),
                                                        static_cast<TVelCustomGetStateExecItem*>(&minConditions_)}) {
        condition->Prepare();
        disabled = disabled || (condition->ConfigError() && condition->DisableOwnerOnConfigError());
    }
    TOnChangedPosEvent& executor = GetChangedPosExecutor();
    executor.Prepare();
    disabled = disabled || executor.DisabledByConfig();
    SetDisabledByConfig(disabled);
    SetEnabled(!disabled);
    const bool acts = !executor.Disabled() && executor.GetActionCount() > 0;
    const bool menuDefault = ContextMenu() != nullptr && ContextMenu()->HasDefaultItem();
    SetCursor(Enabled() && (acts || menuDefault) ? TCursor::crHandPoint : TCursor::crDefault);
}

void TCustomControlDiapasonValueElement::UpdateEnabled() {
    if (DisabledByConfig()) return;
    if (executor_ && !executor_->Disabled() && executor_->DisablesOwner()) {
        SetEnabled(false);
    } else {
        SetEnabled(EnableConditions().ConfigError() || EnableConditions().IsEnabled());
    }
    ApplyRangeConditions();
    ApplyPositionCondition();
}

bool TCustomControlDiapasonValueElement::GetParam(std::any& value, TElementParamKinds kind) {
    TVelCustomGetStateExecItem* condition = nullptr;
    if (kind == param_kind::kCurrentValue) condition = &positionConditions_;
    if (kind == param_kind::kMinimumValue) condition = &minConditions_;
    if (kind == param_kind::kMaximumValue) condition = &maxConditions_;
    if (condition == nullptr) return Inherited::GetParam(value, kind);
    value = condition;
    return true;
}

void TCustomControlDiapasonValueElement::GetChildren(TComponentList& children, const TComponent* root) {
    Inherited::GetChildren(children, root);
    if (executor_) children.push_back(executor_.Get());
}

void TCustomControlDiapasonValueElement::Loaded() {
    Inherited::Loaded();
    ApplyRangeConditions();
}

void TCustomControlDiapasonValueElement::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    auto* const executor = dynamic_cast<TOnChangedPosEvent*>(&component);
    if (executor == nullptr || executor->Owner() != this) return;
    if (operation == TOperation::opInsert) {
        if (executor_ && executor_.Get() != executor) executor_->Free();
        executor_ = executor;
    } else if (executor == executor_.Get()) {
        executor_ = nullptr;
    }
}

}  // namespace velmora
