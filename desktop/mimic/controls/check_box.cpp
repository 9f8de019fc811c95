#include "desktop/mimic/controls/check_box.h"

#include "desktop/designer/base/design_utils.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/controls/executor_binding.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/graphics/parts.h"
#include "platform/controls/published.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

bool Runs(const TVelCustomEventExecutor* executor) {
    return executor != nullptr && !executor->Disabled();
}

bool HasActions(const TVelCustomEventExecutor* executor) {
    return Runs(executor) && executor->GetActionCount() > 0;
}

template <class Executor>
Executor& MadeExecutor(Ref<TVelCustomEventExecutor>& slot, TComponent* owner) {
    if (!slot) slot = NewNamedExecutor<Executor>(owner);
    return static_cast<Executor&>(*slot);
}

}  // namespace

bool CheckAllowsActionType(TActionType type) {
    using enum TActionType;
    constexpr TActionTypes kAllowed{atSendValue,  atSendCheckValue, atSendUncheckValue,
                                    atSendStatus, atPassword,       atConfirmation};
    return kAllowed.Has(type);
}

VELMORA_DESCRIBE(TMsGetCheckBoxCheckedExecItem) {}
VELMORA_DESCRIBE(TMsRadioButtonCheckedExecItem) {}
VELMORA_DESCRIBE(TCheckBoxCheckEvent) {}
VELMORA_DESCRIBE(TCheckBoxUncheckEvent) {}
VELMORA_DESCRIBE(TRadioButtonCheckEvent) {}
VELMORA_DESCRIBE(TRadioButtonUncheckEvent) {}

void TMsGetCheckBoxCheckedExecItem::SetOwner(TComponent* owner) {
    if (owner == nullptr || dynamic_cast<TMsCheckBox*>(owner) != nullptr) Inherited::SetOwner(owner);
}

void TMsRadioButtonCheckedExecItem::SetOwner(TComponent* owner) {
    if (owner == nullptr || dynamic_cast<TMsRadioButton*>(owner) != nullptr) Inherited::SetOwner(owner);
}

void TMsRadioButtonCheckedExecItem::ApplyToOwner() {
    auto* const button = dynamic_cast<TMsRadioButton*>(Owner());
    if (button == nullptr) return;
    try {
        button->SetChecked(Evaluate());
    } catch (const Exception& error) {
        if (TCustomScheme* const scheme = FindOwnerScheme(button)) {
            scheme->LogTraceFmt("%s.%s - ошибка исполнения условия отмеченного состояния: %s"_cp, scheme->UnitName(),
                                button->Name(), error.Message());
        }
    }
}

// TMsCustomCheckElement

template <class T, class Condition>
void DescribeCheck(ClassBuilder<T>& c) {
    c.Property("Caption", &T::Text, [](T& e, const std::string& text) { e.SetText(text); });
    c.Object(
        "CheckConditions", [](T& e) -> Condition& { return static_cast<Condition&>(e.CheckConditions()); },
        &T::SetCheckConditions);
    c.Property("Checked", &T::Checked, &T::SetChecked).Default(false);
    c.Property("Color", &T::Color, &T::SetColor).Default(clWindow).StoredIf([](T& e) { return !e.ParentColor(); });
    c.Object("OrigFont", [](T& e) -> TElementFontParams& { return e.OrigFont(); }).StoredIf([](T& e) {
        return !e.UseParentFont();
    });
    publish::ParentBackground(c).Default(true);
    publish::ParentColor(c).Default(true);
    c.Property("ShowAccelChar", &T::ShowAccelChar, &T::SetShowAccelChar).Default(true);
    c.Redeclare("TabStop").Default(true);
    c.Property("TextPlace", &T::TextPlace, &T::SetTextPlace).Default(TAlignment::taRightJustify);
    c.Property("UseParentFont", &T::UseParentFont, &T::SetUseParentFont).Default(true);
    c.Property("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(false);
    c.Property("ValuesTypeNo", &T::ValuesTypeNo, &T::SetValuesTypeNo).Default(std::uint16_t{1});
    // The designer's snapshots keep both texts whatever they are.
    c.Property("CheckValueStr", &T::CheckValueStr, &T::SetCheckValueStr).StoredIf([](T& e) {
        return IsStoringAllProperties() || e.CheckValueStored();
    });
    c.Property("UncheckValueStr", &T::UncheckValueStr, &T::SetUncheckValueStr).StoredIf([](T& e) {
        return IsStoringAllProperties() || e.UncheckValueStored();
    });
}

VELMORA_DESCRIBE(TMsCustomCheckElement) {}

TMsCustomCheckElement::TMsCustomCheckElement()
    : checkValue_{TBasicValue::FromBool(true)}, uncheckValue_{TBasicValue::FromBool(false)} {
    SetShowAccelChar(true);
    SetWordWrap(false);
    SetUseParentFont(true);
    SetTabStop(true);
    SetParentBackground(true);
}

void TMsCustomCheckElement::Init() {
    Inherited::Init();
    SetDefaultRect(TRect::At({Left(), Top()}, {100, 20}), true);
}

void TMsCustomCheckElement::Loaded() {
    Inherited::Loaded();
    UpdateLayout();
    Invalidate();
}

void TMsCustomCheckElement::SetChecked(bool checked) {
    checked_ = checked;
    Invalidate();
}

void TMsCustomCheckElement::SetTextPlace(TAlignment place) {
    textPlace_ = place;
    UpdateLayout();
    SetChanged(true);
    Invalidate();
}

void TMsCustomCheckElement::SetValuesTypeNo(std::uint16_t type) {
    if (type < 1 || type > 7 || type == ValuesTypeNo()) return;
    const auto to = static_cast<TBasicType>(type);
    checkValue_ = ConvertBasicValueDef(valuesType_, to, checkValue_);
    uncheckValue_ = ConvertBasicValueDef(valuesType_, to, uncheckValue_);
    valuesType_ = to;
}

void TMsCustomCheckElement::ParseValue(const std::string& text, TBasicValue& value) const {
    if (auto stored = StoredTextToBasicValue(valuesType_, text)) {
        value = *stored;
        return;
    }
    // Throws the parser's own error, which tells what is wrong with the text; the value stays.
    if (auto typed = StrToBasicValue(valuesType_, text)) value = *typed;
}

bool TMsCustomCheckElement::CheckValueStored() const {
    return valuesType_ != TBasicType::Bool || CompareBasicValues(valuesType_, checkValue_, TBasicValue::FromBool(true));
}

bool TMsCustomCheckElement::UncheckValueStored() const {
    return valuesType_ != TBasicType::Bool ||
           CompareBasicValues(valuesType_, uncheckValue_, TBasicValue::FromBool(false));
}

std::optional<TTypedValue> TMsCustomCheckElement::GetValue(TElementValueKind kind) {
    switch (kind) {
        case TElementValueKind::Position: return TTypedValue{valuesType_, checked_ ? checkValue_ : uncheckValue_};
        case TElementValueKind::Checked: return TTypedValue{valuesType_, checkValue_};
        case TElementValueKind::Unchecked: return TTypedValue{valuesType_, uncheckValue_};
        default: return std::nullopt;
    }
}

bool TMsCustomCheckElement::SupportsKind(TElementValueKind kind) {
    return kind == TElementValueKind::Position || kind == TElementValueKind::Checked ||
           kind == TElementValueKind::Unchecked;
}

void TMsCustomCheckElement::Flip(TFlipType flip) {
    if (flip != TFlipType::fHorz) return;
    SetTextPlace(textPlace_ == TAlignment::taRightJustify ? TAlignment::taLeftJustify : TAlignment::taRightJustify);
}

void TMsCustomCheckElement::UpdateLayout() {
    const TRect bounds = TRect::At({}, GetOrigRect().Size());
    const TRect r{bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1};
    const int top = (r.bottom - r.top) / 2 - kBoxSize / 2;
    TRect box;
    TRect text;
    if (textPlace_ == TAlignment::taRightJustify) {
        box = {r.left, top, r.left + kBoxSize, top + kBoxSize};
        text = {r.left + kBoxSize + 4, r.top, r.right, r.bottom};
    } else {
        box = {r.right - kBoxSize, top, r.right, top + kBoxSize};
        text = {r.left, r.top, r.right - kBoxSize - 4, r.bottom};
    }
    origTextRect_ = text;
    boxRect_ = OrigSize().ScaleRect(box);
    scaledTextRect_ = OrigSize().ScaleRect(text);
    UpdateTextLayout();
}

TElementParamKinds TMsCustomCheckElement::GetParamKinds() {
    return param_kind::kFont | param_kind::kText | param_kind::kCheckedCondition | param_kind::kEnabledCondition;
}

bool TMsCustomCheckElement::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != param_kind::kCheckedCondition) return Inherited::GetParam(value, kind);
    value = static_cast<TVelCustomGetStateExecItem*>(&CheckConditions());
    return true;
}

void TMsCustomCheckElement::VarDeleted(std::string_view name) {
    Inherited::VarDeleted(name);
    CheckConditions().VarDeleted(name);
    if (check_) check_->VarDeleted(name);
    if (uncheck_) uncheck_->VarDeleted(name);
}

void TMsCustomCheckElement::VarsDeleted(const TStringList& names) {
    Inherited::VarsDeleted(names);
    CheckConditions().VarsDeleted(names);
    if (check_) check_->VarsDeleted(names);
    if (uncheck_) uncheck_->VarsDeleted(names);
}

void TMsCustomCheckElement::VarRenamed(std::string_view oldName, std::string_view newName) {
    Inherited::VarRenamed(oldName, newName);
    CheckConditions().VarRenamed(oldName, newName);
    if (check_) check_->VarRenamed(oldName, newName);
    if (uncheck_) uncheck_->VarRenamed(oldName, newName);
}

void TMsCustomCheckElement::RemapPointIds(const TStringList& map) {
    // The executors' actions are reached by the scheme's own walk.
    Inherited::RemapPointIds(map);
    CheckConditions().RemapPointIds(map);
}

void TMsCustomCheckElement::GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) {
    executors.push_back(&GetCheckEvent());
    executors.push_back(&GetUncheckEvent());
}

TVelCustomEventExecutor* TMsCustomCheckElement::GetEventExecutor(std::uint8_t eventKind) {
    if (eventKind == static_cast<std::uint8_t>(TElementEventType::Check)) return &GetCheckEvent();
    if (eventKind == static_cast<std::uint8_t>(TElementEventType::Uncheck)) return &GetUncheckEvent();
    return nullptr;
}

void TMsCustomCheckElement::Prepare() {
    // Run again after each change of the configuration: everything is worked out afresh.
    SetDisabledByConfig(true);
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return;
    EnableConditions().Prepare();
    CheckConditions().Prepare();
    TVelCustomEventExecutor& check = GetCheckEvent();
    TVelCustomEventExecutor& uncheck = GetUncheckEvent();
    check.Prepare();
    uncheck.Prepare();
    const bool blocked = (EnableConditions().ConfigError() && EnableConditions().DisableOwnerOnConfigError()) ||
                         (CheckConditions().ConfigError() && CheckConditions().DisableOwnerOnConfigError()) ||
                         check.DisabledByConfig() || uncheck.DisabledByConfig();
    SetDisabledByConfig(blocked);
    SetEnabled(!blocked);
    if (blocked) {
        SetCursor(TCursor::crDefault);
        scheme->LogWarningFmt(BlockedText(), GetNamePath());
        return;
    }
    const bool acting = HasActions(&check) || HasActions(&uncheck) || HasUsableMenu(ContextMenu());
    SetCursor(acting ? TCursor::crHandPoint : TCursor::crDefault);
}

void TMsCustomCheckElement::UpdateEnabled() {
    if (DisabledByConfig()) return;
    if ((Runs(check_.Get()) && check_->DisablesOwner()) || (Runs(uncheck_.Get()) && uncheck_->DisablesOwner())) {
        SetEnabled(false);
    } else {
        // A broken enable condition counts as enabled.
        SetEnabled(EnableConditions().ConfigError() || EnableConditions().IsEnabled());
    }
    const bool checked = !CheckConditions().ConfigError() && CheckConditions().IsChecked();
    if (checked != checked_) SetChecked(checked);
}

void TMsCustomCheckElement::AddHint(TStringList& lines) {
    if (!IsDesignTime()) {
        AddConditionSourceHint(FindOwnerScheme(this), CheckConditions(), lines);
        return;
    }
    AddElementHint(lines, *this, ContextMenu(), Caption());
    AddConditionHint(lines, &CheckConditions(), true);
    AddConditionHint(lines, &EnableConditions(), true);
    for (TVelCustomEventExecutor* const executor : {check_.Get(), uncheck_.Get()}) {
        if (executor != nullptr) AddEventExecutorHint(lines, executor, true);
    }
}

void TMsCustomCheckElement::GetChildren(TComponentList& children, const TComponent* root) {
    Inherited::GetChildren(children, root);
    children.push_back(&GetCheckEvent());
    children.push_back(&GetUncheckEvent());
}

void TMsCustomCheckElement::ChangeState(std::uint8_t state) {
    if (state == state_) return;
    state_ = state;
    Invalidate();
}

bool TMsCustomCheckElement::Over(TPoint point) const {
    return ClientRect().Contains(point);
}

bool TMsCustomCheckElement::Acts() const {
    // Nothing runs from a disabled element, whatever the input came from.
    return IsRunTime() && FindOwnerScheme(this) != nullptr && Enabled() && !DisabledByConfig();
}

void TMsCustomCheckElement::Run(TVelCustomEventExecutor* executor) {
    if (Runs(executor)) executor->Execute();
}

// A press that lost its capture or focus ends without a click.
void TMsCustomCheckElement::SetFocused(bool focused) {
    Inherited::SetFocused(focused);
    if (!focused) ChangeState(kNormal);
}

void TMsCustomCheckElement::CaptureLost() {
    Inherited::CaptureLost();
    if (state_ == kPressed) ChangeState(kNormal);
}

void TMsCustomCheckElement::RunMouseLeave() {
    state_ = MouseCapture() ? kHot : kNormal;
    Invalidate();
}

void TMsCustomCheckElement::RunMouseMove(const TMouseEvent& event) {
    ChangeState(static_cast<std::uint8_t>((Over(event.position) ? 1 : 0) + (MouseCapture() ? 1 : 0)));
}

void TMsCustomCheckElement::PaintImage(TCanvas& canvas) {
    TPartStates states;
    if (checked_) states.Include(TPartState::Checked);
    if (!Enabled()) {
        states.Include(TPartState::Disabled);
    } else if (state_ == kHot) {
        states.Include(TPartState::Hot);
    } else if (state_ == kPressed) {
        states.Include(TPartState::Pressed);
    }
    const bool themed = UseThemes();
    if (themed && !ParentBackground()) canvas.FillRect(boxRect_, Color());
    DrawPart(canvas, MarkPart(), boxRect_, states, themed ? TLook::Themed : TLook::Classic);
}

void TMsCustomCheckElement::PaintText(TCanvas& canvas) {
    if (scaledTextRect_.Empty()) return;
    if (!Enabled()) canvas.font.color = clGrayText;
    const TPlace place = textPlace_ == TAlignment::taRightJustify ? TPlace::pCenterLeft : TPlace::pCenterRight;
    canvas.IntersectClip(scaledTextRect_);
    CaptionLayout().DrawText(ShownText(), place, scaledTextRect_, canvas);
}

void TMsCustomCheckElement::PaintFocus(TCanvas& canvas) {
    if (!Focused() || IsDesigning()) return;
    TRect rect = scaledTextRect_;
    if (textPlace_ == TAlignment::taRightJustify) {
        rect.left -= 2;
    } else {
        rect.right += 2;
    }
    canvas.DrawFocusRect(rect);
}

// TMsCheckBox

VELMORA_DESCRIBE(TMsCheckBox) {
    DescribeCheck<TMsCheckBox, TMsGetCheckBoxCheckedExecItem>(c);
}

TMsCheckBox::TMsCheckBox() {
    conditions_.SetOwner(this);
}

TVelCustomEventExecutor& TMsCheckBox::GetCheckEvent() {
    return MadeExecutor<TCheckBoxCheckEvent>(check_, this);
}

TVelCustomEventExecutor& TMsCheckBox::GetUncheckEvent() {
    return MadeExecutor<TCheckBoxUncheckEvent>(uncheck_, this);
}

void TMsCheckBox::InitNewElement() {
    SetText("Флажок"_cp);
}

std::string_view TMsCheckBox::Caption() const {
    return "Флажок"_cp;
}

std::string_view TMsCheckBox::BlockedText() const {
    return "Флажок \"%s\" БЛОКИРОВАН"_cp;
}

void TMsCheckBox::Toggle() {
    if (IsDesignTime()) {
        SetChecked(!Checked());
        return;
    }
    if (!Acts()) return;
    Run(Checked() ? uncheck_.Get() : check_.Get());
}

void TMsCheckBox::DoAccelerator() {
    Toggle();
    if (CanFocus()) SetFocus();
}

void TMsCheckBox::RunKeyDown(TKeyEvent& event) {
    if (event.key != TKey::Space || FindOwnerScheme(this) == nullptr || MouseCapture()) return;
    event.handled = true;
    ChangeState(kPressed);
}

void TMsCheckBox::RunKeyUp(TKeyEvent& event) {
    if (event.key != TKey::Space || FindOwnerScheme(this) == nullptr || MouseCapture()) return;
    event.handled = true;
    // Only the release of a press that is still on toggles: once a lost focus ended it, nothing is sent.
    if (state_ != kPressed) return;
    ChangeState(kNormal);
    Toggle();
}

void TMsCheckBox::RunMouseDown(const TMouseEvent& event) {
    // The press that opened the context menu does not toggle the box.
    if (TakePopupShown() || !event.IsLeft()) return;
    state_ = kPressed;
    if (CanFocus()) SetFocus();
    Invalidate();
}

void TMsCheckBox::RunMouseUp(const TMouseEvent& event) {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr) return;
    if (!Over(event.position)) {
        scheme->LogTraceFmt("Флажок \"%s\" ЩЕЛЧОК, состояние не изменилось"_cp, GetNamePath());
        state_ = kNormal;
    } else if (state_ == kPressed) {
        Toggle();
    } else {
        state_ = kHot;
    }
}

void TMsCheckBox::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    BindExecutor<TCheckBoxCheckEvent>(check_, *this, component, operation);
    BindExecutor<TCheckBoxUncheckEvent>(uncheck_, *this, component, operation);
}

// TMsRadioButton

VELMORA_DESCRIBE(TMsRadioButton) {
    DescribeCheck<TMsRadioButton, TMsRadioButtonCheckedExecItem>(c);
    c.Property("Enabled", &TMsRadioButton::Enabled, &TMsRadioButton::SetEnabled).Default(true);
    c.Property("GroupIndex", &TMsRadioButton::GroupIndex, &TMsRadioButton::SetGroupIndex).Default(0);
}

TMsRadioButton::TMsRadioButton() {
    conditions_.SetOwner(this);
}

TVelCustomEventExecutor& TMsRadioButton::GetCheckEvent() {
    return MadeExecutor<TRadioButtonCheckEvent>(check_, this);
}

TVelCustomEventExecutor& TMsRadioButton::GetUncheckEvent() {
    return MadeExecutor<TRadioButtonUncheckEvent>(uncheck_, this);
}

void TMsRadioButton::InitNewElement() {
    SetText("Переключатель"_cp);
}

std::string_view TMsRadioButton::Caption() const {
    return "Переключатель"_cp;
}

std::string_view TMsRadioButton::BlockedText() const {
    return "Переключатель %s: ОТКЛЮЧЕН."_cp;
}

void TMsRadioButton::SetChecked(bool checked) {
    Inherited::SetChecked(checked);
    SetChanged(true);
}

void TMsRadioButton::SetGroupIndex(int index) {
    if (index < 0 || index == groupIndex_) return;
    groupIndex_ = index;
    SetChanged(true);
}

std::vector<TMsRadioButton*> TMsRadioButton::GetGroupButtons() {
    std::vector<TMsRadioButton*> group;
    if (!IsRunTime() || Parent() == nullptr) return group;
    for (TControl* const control : Parent()->Controls()) {
        auto* const button = dynamic_cast<TMsRadioButton*>(control);
        if (button != nullptr && button != this && button->groupIndex_ == groupIndex_) group.push_back(button);
    }
    return group;
}

void TMsRadioButton::Select() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!Acts() || scheme == nullptr) return;
    scheme->LogTraceFmt("Переключатель %s: ЩЕЛЧОК. Попытка выставить состояние \"Отмечено\"."_cp, GetNamePath());
    for (TMsRadioButton* const button : GetGroupButtons()) {
        if (button->Checked()) Run(button->uncheck_.Get());
    }
    Run(check_.Get());
}

void TMsRadioButton::DoAccelerator() {
    if (Checked() || !Acts()) return;
    SetLastClickPoint(ClientToScreen({Width() / 2, Height() / 2}));
    Run(check_.Get());
}

void TMsRadioButton::RunKeyDown(TKeyEvent& event) {
    if (event.key != TKey::Space || Checked() || MouseCapture() || event.repeat) return;
    event.handled = true;
    SetLastClickPoint(ClientToScreen({Width() / 2, Height() / 2}));
    Select();
}

void TMsRadioButton::RunMouseDown(const TMouseEvent& event) {
    const bool menuShown = TakePopupShown();
    if (event.IsDouble() || menuShown) return;
    state_ = kPressed;
    if (CanFocus()) SetFocus();
    Invalidate();
}

void TMsRadioButton::RunMouseUp(const TMouseEvent& event) {
    if (!Over(event.position)) return;
    if (state_ != kPressed) {
        state_ = kHot;
        return;
    }
    if (Checked()) return;
    SetLastClickPoint(ClientToScreen(event.position));
    Select();
}

void TMsRadioButton::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    BindExecutor<TRadioButtonCheckEvent>(check_, *this, component, operation);
    BindExecutor<TRadioButtonUncheckEvent>(uncheck_, *this, component, operation);
}

}  // namespace velmora
