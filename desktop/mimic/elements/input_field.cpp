#include "desktop/mimic/elements/input_field.h"

#include "core/time/time_zone.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/elements/control_element.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "platform/base/ini_file.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/controls/published.h"
#include "platform/controls/services/main_thread.h"
#include "platform/os/cp1251.h"

namespace velmora {

// TMsGetEditValueExecItem

VELMORA_DESCRIBE(TMsGetEditValueExecItem) {}

TMsGetEditValueExecItem::TMsGetEditValueExecItem() {
    InitAs(TActionType::atGetViewValue);
}

TMsEdit* TMsGetEditValueExecItem::Edit() const {
    return dynamic_cast<TMsEdit*>(Owner());
}

void TMsGetEditValueExecItem::SetOwner(TComponent* owner) {
    if (owner == nullptr || dynamic_cast<TMsEdit*>(owner) != nullptr) Inherited::SetOwner(owner);
}

bool TMsGetEditValueExecItem::Prepare() {
    const bool prepared = Inherited::Prepare();
    lastType_ = TBasicType::Lreal;
    lastValue_ = GetBasicTypeDefault(lastType_);
    lastStatus_ = 0;
    lastText_.clear();
    changed_ = false;
    textSource_ = prepared && SourcePointNumber() > 0 && IsTextPointField(SrcPointField());
    return prepared;
}

std::optional<TTypedValue> TMsGetEditValueExecItem::ReadSourceValue() {
    if (!textSource_) return Inherited::ReadSourceValue();
    TCustomScheme* const scheme = Scheme();
    if (scheme == nullptr) return std::nullopt;
    if (auto text = scheme->GetPointFieldText(SourcePointNumber(), SrcPointField())) lastText_ = std::move(*text);
    return TTypedValue{TBasicType::None, {}};
}

void TMsGetEditValueExecItem::ApplyToOwner() {
    TMsEdit* const edit = Edit();
    if (!IsRunTime() || edit == nullptr) return;
    changed_ = false;
    if (textSource_) {
        const std::string before = lastText_;
        ReadSourceValue();
        changed_ = lastText_ != before || firstApply_;
    } else if (const auto value = GetSourceValue()) {
        changed_ =
            firstApply_ || value->type != lastType_ || CompareBasicValues(value->type, lastValue_, value->value) != 0;
        if (changed_) {
            lastType_ = value->type;
            lastValue_ = value->value;
        }
    }
    const auto status = GetSourceStatus();
    if (status && HasPointStatus() && *status != lastStatus_) {
        lastStatus_ = *status;
        edit->Invalidate();
    }
    if (changed_) {
        edit->SetValueText(FormatValueText(edit->Format(), edit->ShowHexInt()));
        firstApply_ = false;
    }
}

void TMsGetEditValueExecItem::Refresh() {
    if (Owner() == nullptr) return;
    try {
        ApplyToOwner();
    } catch (const Exception& error) {
        LogError("%s.%s - ошибка получения текущего значения: %s"_cp, error.Message());
    }
}

std::string TMsGetEditValueExecItem::FormatValueText(std::string_view format, bool showHex) {
    if (IsDesignTime()) return std::string{format};
    if (textSource_) return lastText_;
    std::string shown{format};
    if (shown.empty() && !ConfigError()) {
        TCustomScheme* const scheme = Scheme();
        const std::int32_t point = SourcePointNumber();
        if (scheme != nullptr && point > 0) shown = scheme->GetPointFormat(point).value_or("");
    }
    return FormatLiveValue(lastType_, lastValue_, shown, showHex);
}

// TMsEditPressEnterEvent

VELMORA_DESCRIBE(TMsEditPressEnterEvent) {}

bool TMsEditPressEnterEvent::AllowsActionType(TActionType type) const {
    using enum TActionType;
    constexpr TActionTypes kAllowed{atSendValue, atSendStatus, atPassword, atConfirmation};
    return kAllowed.Has(type);
}

// TMsEdit

VELMORA_DESCRIBE(TMsEdit) {
    using T = TMsEdit;
    c.Property("ActionControl", &T::ActionControl, &T::SetActionControl);
    c.Property("ActionControlName", &T::ActionControlName, &T::SetActionControlName).StoredIf([](T& e) {
        return e.ActionControl() != nullptr;
    });
    // Always written: a field is made without AutoSize, so a default of True would store False and lose a True.
    c.Property("AutoSize", &T::AutoSize, &T::SetAutoSize);
    c.Property("Color", &T::Color, &T::SetColor).Default(clWindow);
    c.Property("ContextMenu", &T::ContextMenu, &T::SetContextMenu);
    c.Redeclare("Cursor").Default(TCursor::crIBeam);
    c.Property("ContextMenuName", &T::ContextMenuName, &T::SetContextMenuName);
    c.Object("EnableConditions", &T::EnableConditions, &T::SetEnableConditions);
    c.Property("Format", &T::Format, &T::SetFormat);
    c.Property("ShowHexInt", &T::ShowHexInt, &T::SetShowHexInt).Default(false);
    c.Object("GetValueConditions", &T::GetValueConditions, &T::SetGetValueConditions);
    c.Object("OrigFont", [](T& e) -> TElementFontParams& { return e.OrigFont(); }).StoredIf([](T& e) {
        return !e.UseParentFont();
    });
    c.Object("OrigSize", [](T& e) -> TOriginalSize& { return e.OrigSize(); });
    c.Property("MultiLine", &T::MultiLine, &T::SetMultiLine).Default(false);
    publish::ParentColor(c).Default(false);
    publish::TabOrder(c);
    c.Property("TabStop", &T::TabStop, &T::SetTabStop).Default(true);
    c.Property("Text", &T::Text, [](T& e, const std::string& text) { e.SetText(text); });
    c.Property("TextAlignment", &T::TextAlignment, &T::SetTextAlignment).Default(TAlignment::taLeftJustify);
    c.Property("UseParentFont", &T::UseParentFont, &T::SetUseParentFont).Default(true);
    c.Property("UseGrayFontColor", &T::UseGrayFontColor, &T::SetUseGrayFontColor).Default(false);
    for (const std::string_view name : {"Left", "Top", "Width", "Height"}) c.Redeclare(name).Stored(false);
    c.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle).Default(TBorderStyle::bsSingle);
}

TMsEdit::TMsEdit() {
    valueConditions_.SetOwner(this);
    enableConditions_.SetOwner(this);
    SetAutoSize(false);
    SetColor(clWindow);
    SetParentColor(false);
}

void TMsEdit::Init() {
    Inherited::Init();
    SetDefaultRect(TRect::At({Left(), Top()}, {80, 20}), true);
    ApplyScale();
}

TMsEditPressEnterEvent& TMsEdit::GetPressEnterExecutor() {
    if (!executor_) {
        executor_ = NewNamedExecutor<TMsEditPressEnterEvent>(this);
    }
    return *executor_;
}

void TMsEdit::SetFormat(std::string_view format) {
    if (format == format_) return;
    format_ = format;
    SetValueText(valueConditions_.FormatValueText(format_, showHexInt_));
}

void TMsEdit::SetShowHexInt(bool show) {
    if (show == showHexInt_) return;
    showHexInt_ = show;
    Invalidate();
}

void TMsEdit::SetUseGrayFontColor(bool use) {
    if (use == useGrayFontColor_) return;
    useGrayFontColor_ = use;
    ApplyFontColor();
}

void TMsEdit::ApplyFontColor() {
    Font().SetColor(useGrayFontColor_ && liveValueMode_ ? clGrayText : OrigFont().Color());
}

TCustomControlElement* TMsEdit::ActionControl() const {
    return dynamic_cast<TCustomControlElement*>(actionControl_.Get());
}

void TMsEdit::SetActionControl(TCustomControlElement* control) {
    if (actionControl_) actionControl_->RemoveFreeNotification(*this);
    actionControl_ = control;
    if (control != nullptr) control->FreeNotification(*this);
}

std::string TMsEdit::ActionControlName() const {
    return actionControl_ ? actionControl_->Name() : std::string{};
}

void TMsEdit::SetActionControlName(std::string_view name) {
    if (IsLoading()) pendingActionControl_ = name;
}

void TMsEdit::SetLiveValueMode(bool on) {
    if (on == liveValueMode_) return;
    liveValueMode_ = on;
    ApplyFontColor();
    if (on) SetValueText(valueConditions_.FormatValueText(format_, showHexInt_));
}

void TMsEdit::SetValueText(std::string_view text) {
    if (liveValueMode_ && !mousePressed_) SetText(text);
}

void TMsEdit::Change() {
    if (Modified()) SetLiveValueMode(false);
    Inherited::Change();
}

bool TMsEdit::IsActive() const {
    return IsRunTime() && !disabledByConfig_ && FindOwnerScheme(this) != nullptr;
}

std::string TMsEdit::GetNamePath() const {
    return SchemeNamePath(*this);
}

void TMsEdit::PressEnter() {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    // Nothing runs from a field that is disabled, whatever the key came from.
    if (scheme == nullptr || !executor_ || executor_->DisabledByConfig() || disabledByConfig_ || !Enabled()) return;
    scheme->DoLog(kLogOperatorTrace, velmora::Format("Строка ввода \"%s\" ВВОД"_cp, GetNamePath()));
    executor_->Execute();
}

bool TMsEdit::Forward(TKeyEvent& event, bool down) {
    switch (event.key) {
        case TKey::Return:
        case TKey::PageUp:
        case TKey::PageDown:
        case TKey::Up:
        case TKey::Down: break;
        default: return false;
    }
    if (TCustomControlElement* const control = ActionControl()) {
        // Posted: the control takes the key once this one is done, if it is still there.
        PostCall(*control, [control, key = event.key, shift = event.shift, repeat = event.repeat, down] {
            TKeyEvent forwarded{key, shift, repeat};
            down ? control->ForwardKeyDown(forwarded) : control->ForwardKeyUp(forwarded);
        });
        event.handled = true;
    }
    return true;
}

void TMsEdit::KeyDown(TKeyEvent& event) {
    Inherited::KeyDown(event);
    if (event.key == TKey::Return) PressEnter();
    if (event.key == TKey::Escape) SetLiveValueMode(true);
    Forward(event, true);
}

void TMsEdit::KeyUp(TKeyEvent& event) {
    Inherited::KeyUp(event);
    Forward(event, false);
}

void TMsEdit::MouseDown(const TMouseEvent& event) {
    mousePressed_ = true;
    if (IsRunTime()) SetFocus();
    Inherited::MouseDown(event);
}

void TMsEdit::MouseUp(const TMouseEvent& event) {
    mousePressed_ = false;
    Inherited::MouseUp(event);
}

void TMsEdit::CaptureLost() {
    mousePressed_ = false;
    Inherited::CaptureLost();
}

void TMsEdit::SetEnabled(bool enabled) {
    Inherited::SetEnabled(enabled);
    if (enabled) {
        SetColor(clWindow);
    } else if (Parent() != nullptr) {
        SetColor(Parent()->Color());
    }
}

void TMsEdit::Prepare() {
    disabledByConfig_ = true;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (!IsRunTime() || scheme == nullptr) return;
    enableConditions_.Prepare();
    valueConditions_.Prepare();
    TMsEditPressEnterEvent& executor = GetPressEnterExecutor();
    executor.Prepare();
    disabledByConfig_ = (enableConditions_.ConfigError() && enableConditions_.DisableOwnerOnConfigError()) ||
                        (valueConditions_.ConfigError() && valueConditions_.DisableOwnerOnConfigError()) ||
                        executor.DisabledByConfig();
    SetEnabled(!disabledByConfig_);
    if (!Enabled()) scheme->LogWarningFmt("Строка ввода \"%s\" БЛОКИРОВАНА"_cp, GetNamePath());
}

void TMsEdit::UpdateEnabled() {
    if (disabledByConfig_) return;
    if (executor_ && !executor_->Disabled() && executor_->DisablesOwner()) {
        SetEnabled(false);
    } else {
        SetEnabled(enableConditions_.ConfigError() || enableConditions_.IsEnabled());
    }
    if (!valueConditions_.ConfigError()) valueConditions_.Refresh();
}

void TMsEdit::LoadState(const TCustomIniFile& file, std::string_view section) {
    SetText(file.ReadString(section, "Text", Text()));
}

void TMsEdit::SaveState(TCustomIniFile& file, std::string_view section) {
    file.WriteString(section, "Text", Text());
}

void TMsEdit::ShowValue(TBasicType type, const TBasicValue& value, std::string_view format) {
    try {
        SetText(FormatBasicValue(type, value, format));
    } catch (const Exception&) {
        SetText("?");
    }
    SetLiveValueMode(false);
}

void TMsEdit::AddHint(TStringList& lines) {
    if (!IsDesignTime()) {
        AddConditionSourceHint(FindOwnerScheme(this), valueConditions_, lines);
        return;
    }
    AddElementHint(lines, *this, ContextMenu(), "Строка ввода"_cp);
    AddConditionHint(lines, &valueConditions_, true);
    AddConditionHint(lines, &enableConditions_, true);
    if (executor_) {
        int number = 0;
        for (const TVelCustomExecItem* const action : executor_->Actions()) {
            lines.Add(velmora::Format("%s, действие %d: %s"_cp, EventTypeToText(executor_->EventType()), ++number,
                                      GetActionItemText(action, true)));
        }
    }
}

void TMsEdit::VarDeleted(std::string_view name) {
    valueConditions_.VarDeleted(name);
    enableConditions_.VarDeleted(name);
    if (executor_) executor_->VarDeleted(name);
}

void TMsEdit::VarsDeleted(const TStringList& names) {
    valueConditions_.VarsDeleted(names);
    enableConditions_.VarsDeleted(names);
    if (executor_) executor_->VarsDeleted(names);
}

void TMsEdit::VarRenamed(std::string_view oldName, std::string_view newName) {
    valueConditions_.VarRenamed(oldName, newName);
    enableConditions_.VarRenamed(oldName, newName);
    if (executor_) executor_->VarRenamed(oldName, newName);
}

void TMsEdit::RemapPointIds(const TStringList& map) {
    valueConditions_.RemapPointIds(map);
    enableConditions_.RemapPointIds(map);
}

void TMsEdit::GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) {
    executors.push_back(&GetPressEnterExecutor());
}

TVelCustomEventExecutor* TMsEdit::GetEventExecutor(std::uint8_t eventKind) {
    TMsEditPressEnterEvent& executor = GetPressEnterExecutor();
    return eventKind == static_cast<std::uint8_t>(executor.EventType()) ? &executor : nullptr;
}

void TMsEdit::SetOrigRect(const TRect& rect) {
    if (rect == OrigSize().OrigRect()) return;
    OrigSize().SetOrigRect(rect);
    UpdateScale();
}

void TMsEdit::UpdateScale() {
    ApplyScale();
    Invalidate();
}

void TMsEdit::ScaleChanged() {
    ApplyScaledFont();
    ApplyFontColor();
    UpdateScale();
}

void TMsEdit::OrigFontChanged() {
    Inherited::OrigFontChanged();
    ApplyFontColor();
}

TElementParamKinds TMsEdit::GetParamKinds() {
    return param_kind::kFont | param_kind::kText | param_kind::kCurrentValue | param_kind::kEnabledCondition;
}

bool TMsEdit::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind == param_kind::kCurrentValue) {
        value = static_cast<TVelCustomGetStateExecItem*>(&valueConditions_);
        return true;
    }
    if (kind == param_kind::kEnabledCondition) {
        value = static_cast<TVelCustomGetStateExecItem*>(&enableConditions_);
        return true;
    }
    return GetFontOrText(value, kind);
}

bool TMsEdit::SetParam(const std::any& value, TElementParamKinds kind) {
    return SetFontOrText(value, kind);
}

void TMsEdit::ResolveContextMenu(std::string_view name, TComponent* component) {
    Inherited::ResolveContextMenu(name, component);
    auto* const control = dynamic_cast<TCustomControlElement*>(component);
    if (control == nullptr || pendingActionControl_.empty() || !EqualsNoCase(pendingActionControl_, name)) return;
    pendingActionControl_.clear();
    SetActionControl(control);
}

bool TMsEdit::GetContextMenuNames(TStringList& names) {
    Inherited::GetContextMenuNames(names);
    if (!pendingActionControl_.empty()) names.Add(pendingActionControl_);
    return !names.Empty();
}

void TMsEdit::SetSelected(bool value) {
    if (value == Selected()) return;
    StoreSelected(value);
    Invalidate();
}

void TMsEdit::GetChildren(TComponentList& children, const TComponent* root) {
    Inherited::GetChildren(children, root);
    if (executor_) children.push_back(executor_.Get());
}

void TMsEdit::Loaded() {
    Inherited::Loaded();
    ApplyScaledFont();
    ApplyFontColor();
}

void TMsEdit::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && &component == actionControl_.Get()) actionControl_ = nullptr;
    auto* const executor = dynamic_cast<TMsEditPressEnterEvent*>(&component);
    if (executor == nullptr || executor->Owner() != this) return;
    if (operation == TOperation::opInsert) {
        if (executor_ && executor_.Get() != executor) executor_->Free();
        executor_ = executor;
    } else if (executor == executor_.Get()) {
        executor_ = nullptr;
    }
}

TMsEditElementItem::TMsEditElementItem() {
    SetCaption("Строка ввода"_cp);
    kind = TElementItemKind::Element;
    elementType = 7;
    elementClass = &TMsEdit::StaticClass();
    creationKind = TCreationKind::DragRect;
}

}  // namespace velmora
