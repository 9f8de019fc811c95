// The scheme action: a component without a window that watches one condition while the scheme runs and runs one
// list of actions when the condition comes true and another when it goes false.
#pragma once

#include "desktop/designer/base/element_tools.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/scheme/interfaces.h"

namespace velmora {

VELMORA_ENUM(TMsActionState, asStarted, asStopped, asUnknown);

class TMsActionCondition : public TGetEnabledExecItem {
    VELMORA_CLASS(TMsActionCondition, TGetEnabledExecItem)

    TMsActionCondition() { InitAs(TActionType::atExecConditions); }
};

// What an action may run without an operator at the keyboard.
class TMsActionEvent : public TVelCustomEventExecutor {
    VELMORA_CLASS(TMsActionEvent, TVelCustomEventExecutor)

    std::string GetCaption() const override { return EventTypeToText(EventType()); }
    bool AllowsActionType(TActionType type) const override;
};

class TMsActionStartEvent : public TMsActionEvent {
    VELMORA_CLASS(TMsActionStartEvent, TMsActionEvent)

    TMsActionStartEvent() { SetEventType(TElementEventType::ActionStart); }
};

class TMsActionStopEvent : public TMsActionEvent {
    VELMORA_CLASS(TMsActionStopEvent, TMsActionEvent)

    TMsActionStopEvent() { SetEventType(TElementEventType::ActionStop); }
};

class TMsAction : public TChangeComponent,
                  public IElementHint,
                  public ISchemeObjectNotify,
                  public ISchemeRefresh,
                  public IEventExecutorOwner,
                  public IVelParamsTool {
    VELMORA_CLASS(TMsAction, TChangeComponent)

    static constexpr TElementParamKinds kExecConditionKind = 0x400000000000000;

    TMsAction();

    TMsActionState DefaultState() const { return defaultState_; }
    void SetDefaultState(TMsActionState state) { defaultState_ = state; }
    TMsActionState State() const { return state_; }
    TMsActionCondition& ExecCondition() { return condition_; }
    void SetExecCondition(const TMsActionCondition& condition) { condition_.Assign(condition); }
    bool Blocked() const { return blocked_; }

    TMsActionStartEvent& GetStartEvent();
    TMsActionStopEvent& GetStopEvent();
    TMsActionStartEvent* StartEvent() const { return start_.Get(); }
    TMsActionStopEvent* StopEvent() const { return stop_.Get(); }

    std::string GetNamePath() const override;
    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }

    // IElementHint
    void AddHint(TStringList& lines) override;
    // ISchemeObjectNotify: point ids are remapped by the scheme's own walk, which reaches the executors' actions.
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;
    void RemapPointIds(const TStringList& map) override { condition_.RemapPointIds(map); }
    // ISchemeRefresh
    void Prepare() override;
    bool WantsRefresh() override;
    void Refresh() override;
    // IEventExecutorOwner
    void GetEventExecutors(std::vector<TVelCustomEventExecutor*>& executors) override;
    int GetEventExecutorCount() override { return 2; }
    TVelCustomEventExecutor* GetEventExecutor(std::uint8_t eventKind) override;
    // IVelParamsTool
    TElementParamKinds GetParamKinds() override { return kExecConditionKind; }
    TElementParamKinds GetParamKinds2() override { return kExecConditionKind; }
    bool GetParam(std::any& value, TElementParamKinds kind) override;
    bool SetParam(const std::any& /*value*/, TElementParamKinds /*kind*/) override { return false; }

protected:
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    virtual void DoStart();
    virtual void DoStop();

private:
    void SetState(TMsActionState state);
    void Fire(TVelCustomEventExecutor* executor, std::string_view trace);

    bool blocked_ = true;
    TMsActionCondition condition_;
    Ref<TMsActionStartEvent> start_;
    Ref<TMsActionStopEvent> stop_;
    TMsActionState defaultState_ = TMsActionState::asUnknown;
    TMsActionState state_ = TMsActionState::asUnknown;
};

}  // namespace velmora
