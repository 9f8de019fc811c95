#include "desktop/mimic/controls/scheme_action.h"

#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/controls/executor_binding.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/base/string_list.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {

// TMsActionEvent

VELMORA_DESCRIBE(TMsActionCondition) {}
VELMORA_DESCRIBE(TMsActionEvent) {}
VELMORA_DESCRIBE(TMsActionStartEvent) {}
VELMORA_DESCRIBE(TMsActionStopEvent) {}

bool TMsActionEvent::AllowsActionType(TActionType type) const {
    using enum TActionType;
    constexpr TActionTypes kAllowed{atSendValue,   atSendStatus,  atGotoScheme, atShowSchemePopup, atShowSchemeModal,
                                    atCloseScheme, atPrintScheme, atExit,       atRunProgram,      atOpenFile};
    return kAllowed.Has(type);
}

// TMsAction

VELMORA_DESCRIBE(TMsAction) {
    using T = TMsAction;
    c.Property("DefaultState", &T::DefaultState, &T::SetDefaultState).Default(TMsActionState::asUnknown);
    c.Object("ExecCondition", &T::ExecCondition, &T::SetExecCondition);
}

TMsAction::TMsAction() {
    condition_.SetOwner(this);
}

void TMsAction::Loaded() {
    Inherited::Loaded();
    state_ = defaultState_;
}

TMsActionStartEvent& TMsAction::GetStartEvent() {
    if (!start_) start_ = NewNamedExecutor<TMsActionStartEvent>(this);
    return *start_;
}

TMsActionStopEvent& TMsAction::GetStopEvent() {
    if (!stop_) stop_ = NewNamedExecutor<TMsActionStopEvent>(this);
    return *stop_;
}

std::string TMsAction::GetNamePath() const {
    return SchemeNamePath(*this);
}

void TMsAction::GetChildren(TComponentList& children, const TComponent* root) {
    Inherited::GetChildren(children, root);
    children.push_back(&GetStartEvent());
    children.push_back(&GetStopEvent());
}

void TMsAction::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    BindExecutor<TMsActionStartEvent>(start_, *this, component, operation);
    BindExecutor<TMsActionStopEvent>(stop_, *this, component, operation);
}

void TMsAction::AddHint(TStringList& lines) {
    if (!IsDesignTime()) return;
    AddElementHint(lines, *this, nullptr, "Действие"_cp);
    AddConditionHint(lines, &condition_, true);
    AddEventExecutorHint(lines, start_.Get(), true);
    AddEventExecutorHint(lines, stop_.Get(), true);
}

void TMsAction::VarDeleted(std::string_view name) {
    condition_.VarDeleted(name);
    if (start_) start_->VarDeleted(name);
    if (stop_) stop_->VarDeleted(name);
}

void TMsAction::VarsDeleted(const TStringList& names) {
    condition_.VarsDeleted(names);
    if (start_) start_->VarsDeleted(names);
    if (stop_) stop_->VarsDeleted(names);
}

void TMsAction::VarRenamed(std::string_view oldName, std::string_view newName) {
    condition_.VarRenamed(oldName, newName);
    if (start_) start_->VarRenamed(oldName, newName);
    if (stop_) stop_->VarRenamed(oldName, newName);
}

void TMsAction::Prepare() {
    blocked_ = true;
    if (!IsRunTime() || FindOwnerScheme(this) == nullptr) return;
    condition_.Prepare();
    TMsActionStartEvent& start = GetStartEvent();
    TMsActionStopEvent& stop = GetStopEvent();
    start.Prepare();
    stop.Prepare();
    blocked_ = (condition_.ConfigError() && condition_.DisableOwnerOnConfigError()) || start.DisabledByConfig() ||
               stop.DisabledByConfig();
}

bool TMsAction::WantsRefresh() {
    return IsRunTime() && !blocked_ && FindOwnerScheme(this) != nullptr;
}

void TMsAction::Refresh() {
    if (blocked_) return;
    const auto disables = [](TVelCustomEventExecutor* executor) {
        return executor != nullptr && !executor->Disabled() && executor->DisablesOwner();
    };
    if (disables(start_.Get()) || disables(stop_.Get()) || condition_.ConfigError()) {
        SetState(TMsActionState::asUnknown);
    } else {
        SetState(condition_.Evaluate() ? TMsActionState::asStarted : TMsActionState::asStopped);
    }
}

void TMsAction::SetState(TMsActionState state) {
    if (state == state_) return;
    state_ = state;
    if (state == TMsActionState::asStarted) DoStart();
    if (state == TMsActionState::asStopped) DoStop();
}

void TMsAction::Fire(TVelCustomEventExecutor* executor, std::string_view trace) {
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr || executor == nullptr || executor->Disabled()) return;
    scheme->LogTraceFmt(trace, GetNamePath());
    executor->Execute();
}

void TMsAction::DoStart() {
    Fire(start_.Get(), "Действие \"%s\" НАЧАТО"_cp);
}

void TMsAction::DoStop() {
    Fire(stop_.Get(), "Действие \"%s\" ОСТАНОВЛЕНО"_cp);
}

void TMsAction::GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) {
    executors.push_back(&GetStartEvent());
    executors.push_back(&GetStopEvent());
}

TVelCustomEventExecutor* TMsAction::GetEventExecutor(std::uint8_t eventKind) {
    if (eventKind == static_cast<std::uint8_t>(TElementEventType::ActionStart)) return &GetStartEvent();
    if (eventKind == static_cast<std::uint8_t>(TElementEventType::ActionStop)) return &GetStopEvent();
    return nullptr;
}

bool TMsAction::GetParam(std::any& value, TElementParamKinds kind) {
    if (kind != kExecConditionKind) return false;
    value = static_cast<TVelCustomGetStateExecItem*>(&condition_);
    return true;
}

}  // namespace velmora
