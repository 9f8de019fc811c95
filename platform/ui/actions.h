// Commands for menus, tool bars and shortcuts. An action has its own handler, or finds a target by interface: in the
// focused control, its form, that form's visible controls depth first, then the main form in the same way.
// Actions are updated after input, before a menu or a shortcut, and on RequestActionUpdate; nothing polls them.
#pragma once

#include <QAction>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"

namespace velmora {

// A widget or a control.
struct ActionTarget {
    QWidget* widget = nullptr;
    TControl* control = nullptr;

    template <class Interface>
    Interface* As() const {
        return control != nullptr ? dynamic_cast<Interface*>(control) : dynamic_cast<Interface*>(widget);
    }
};

class Action : public QAction {
public:
    // The shortcuts work in the window of the nearest widget among the parents. Those of the main form, or of no
    // widget, work everywhere but under a modal dialog.
    Action(QObject* parent, std::string_view caption, std::string_view hint = {});
    ~Action() override;

    std::function<void()> OnExecute;  // with it the action needs no target
    std::function<void(Action& action)> OnUpdate;

    void SetCaption(std::string_view caption);
    void SetHint(std::string_view hint);  // "short|long"
    // Several actions may share a key: the first that is enabled takes it. A disabled action lets its key through.
    void SetShortCuts(std::vector<TShortCut> shortCuts);
    const std::vector<TShortCut>& ShortCuts() const { return shortCuts_; }

    // An action that needs a target and finds none is disabled.
    void Update();
    // Updates, and runs if enabled.
    bool Execute();

protected:
    virtual bool HandlesTarget(const ActionTarget& /*target*/) { return false; }
    virtual void UpdateTarget(const ActionTarget& /*target*/) { setEnabled(true); }
    virtual void ExecuteTarget(const ActionTarget& /*target*/) {}

private:
    std::optional<ActionTarget> FindTarget();
    void Run();

    std::string caption_;
    std::vector<TShortCut> shortCuts_;
    bool updateFailed_ = false;
};

// An action for whatever implements the interface. Without `canExecute` it is enabled whenever there is a target.
template <class Interface>
class InterfaceAction : public Action {
public:
    InterfaceAction(QObject* parent, std::string_view caption, std::string_view hint,
                    std::function<void(Interface&)> execute, std::function<bool(Interface&)> canExecute = nullptr)
        : Action{parent, caption, hint}, execute_{std::move(execute)}, canExecute_{std::move(canExecute)} {}

protected:
    bool HandlesTarget(const ActionTarget& target) override { return target.As<Interface>() != nullptr; }
    void UpdateTarget(const ActionTarget& target) override {
        setEnabled(!canExecute_ || canExecute_(*target.As<Interface>()));
    }
    void ExecuteTarget(const ActionTarget& target) override { execute_(*target.As<Interface>()); }

private:
    std::function<void(Interface&)> execute_;
    std::function<bool(Interface&)> canExecute_;
};

QWidget* MainForm();
// The control that holds the keys of the window. The window's menu bar, worked by the keyboard, holds them only on
// loan: the control that gave them stays the window's active control, and the menus' commands are meant for it.
QWidget* ActiveControlOf(const QWidget& window);
// The widget has the keys, or lends them to its window's menu or menu bar.
bool HoldsKeys(const QWidget& widget);
void SetMainForm(QWidget* form);

// The application calls these two.
void UpdateAllActions();
bool RunShortCut(TShortCut shortCut, const QWidget& window);

}  // namespace velmora
