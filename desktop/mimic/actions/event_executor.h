// The actions of one event of an element: a click, Enter in an input field, a press or release, a new position, a
// check or uncheck, a menu command, the start or end of an action element. The element prepares its executors when
// the scheme runs, asks them whether it must look disabled, and executes them when the event comes.
#pragma once

#include <vector>

#include "desktop/mimic/actions/exec_items.h"

namespace velmora {

enum class TElementEventType : std::uint8_t {
    Click0 = 0,
    Click = 1,
    MouseDown = 2,
    MouseUp = 3,
    Down = 5,
    Up = 6,
    ChangedPos = 13,
    Check = 14,
    Uncheck = 15,
    MenuItemClick = 16,
    PressEnter = 17,
    ActionStart = 18,
    ActionStop = 19,
};

std::string EventTypeToText(TElementEventType type);

class TVelCustomEventExecutor : public TChangeComponent, public ISchemeObjectNotify {
    VELMORA_CLASS(TVelCustomEventExecutor, TChangeComponent)

    TElementEventType EventType() const { return eventType_; }
    void SetEventType(TElementEventType type) { eventType_ = type; }
    bool Disabled() const { return disabled_; }
    bool DisabledByConfig() const { return disabledByConfig_; }
    bool HasStatControl() const { return hasStatControl_; }

    virtual TVelCustomExecItem* CreateExecItem(TActionType type);
    virtual std::string GetCaption() const { return Name(); }
    virtual bool AllowsActionType(TActionType /*type*/) const { return false; }
    virtual void Execute();
    virtual bool Prepare();
    bool DisablesOwner();

    int AddAction(TActionType type);
    int GetActionCount() const { return static_cast<int>(actions_.size()); }
    TVelCustomExecItem& GetAction(int index) const;
    const std::vector<TVelCustomExecItem*>& Actions() const { return actions_; }
    int IndexOfAction(const TVelCustomExecItem* item) const;
    void DeleteAction(int index);
    void RemoveAction(TVelCustomExecItem& item);
    void MoveAction(int from, int to);
    void Clear();

    void Assign(const TPersistent& source) override;
    void Changed() override;
    std::string GetFullName() const;

    // Variable notices go on to the actions. Point ids are remapped by the scheme's own walk, which reaches every
    // action once: passing that notice on as well would remap an id twice.
    void VarDeleted(std::string_view name) override;
    void VarsDeleted(const TStringList& names) override;
    void VarRenamed(std::string_view oldName, std::string_view newName) override;

    void GetChildren(TComponentList& children, const TComponent* root) override;
    TComponent* GetChildOwner() override { return this; }
    void SetChildOrder(TComponent& child, int order) override;

protected:
    void Done() override { Clear(); }
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    TElementEventType eventType_ = TElementEventType::Click0;
    std::vector<TVelCustomExecItem*> actions_;
    bool disabled_ = true;
    bool disabledByConfig_ = false;
    bool hasStatControl_ = false;
};

// The executors of the event kinds, which the element classes derive from.
#define VELMORA_EVENT_EXECUTOR(Class, Type, Captioned)                            \
    class Class : public TVelCustomEventExecutor {                                \
        VELMORA_CLASS(Class, TVelCustomEventExecutor)                             \
        Class() { SetEventType(TElementEventType::Type); }                        \
        std::string GetCaption() const override {                                 \
            return Captioned ? EventTypeToText(EventType()) : TComponent::Name(); \
        }                                                                         \
    }
VELMORA_EVENT_EXECUTOR(TVelOnClickEventExecutor, Click, true);
VELMORA_EVENT_EXECUTOR(TVelOnMouseDownEventExecutor, MouseDown, true);
VELMORA_EVENT_EXECUTOR(TVelOnMouseUpEventExecutor, MouseUp, true);
VELMORA_EVENT_EXECUTOR(TVelOnDownEventExecutor, Down, false);
VELMORA_EVENT_EXECUTOR(TVelOnUpEventExecutor, Up, false);
VELMORA_EVENT_EXECUTOR(TVelOnChangedPosEventExecutor, ChangedPos, true);
VELMORA_EVENT_EXECUTOR(TVelOnCheckEventExecutor, Check, true);
VELMORA_EVENT_EXECUTOR(TVelOnUncheckEventExecutor, Uncheck, true);
VELMORA_EVENT_EXECUTOR(TVelOnPressEnterEventExecutor, PressEnter, true);
#undef VELMORA_EVENT_EXECUTOR

class TVelOnMenuItemClickEventExecutor : public TVelCustomEventExecutor {
    VELMORA_CLASS(TVelOnMenuItemClickEventExecutor, TVelCustomEventExecutor)

    TVelOnMenuItemClickEventExecutor() { SetEventType(TElementEventType::MenuItemClick); }
    bool AllowsActionType(TActionType type) const override;
};

// The hint lines of an executor: one per action, or "(Нет действий)".
void AddEventExecutorHint(TStringList& lines, const TVelCustomEventExecutor* executor, bool withCaption);

// An executor that an element makes for itself: in the designer it takes the first free name of its prefix.
void NameNewExecutor(TVelCustomEventExecutor& executor);
template <class Executor>
Executor* NewNamedExecutor(TComponent* owner) {
    auto* const executor = New<Executor>(owner);
    NameNewExecutor(*executor);
    return executor;
}

}  // namespace velmora
