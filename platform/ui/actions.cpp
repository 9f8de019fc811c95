#include "platform/ui/actions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "platform/components/persistent.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The actions of one round share what was collected at its start, and an action's update may close a menu or a
// window on the way: a target is kept only as long as it lives.
struct KeptTarget {
    QPointer<QWidget> widget;
    Ref<TControl> control;

    std::optional<ActionTarget> Live() const {
        if (control.Get() != nullptr) return ActionTarget{.control = control.Get()};
        if (widget) return ActionTarget{.widget = widget.data()};
        return std::nullopt;
    }
};
using Targets = std::vector<KeptTarget>;

std::vector<Action*> allActions;
QPointer<QWidget> mainForm;
const Targets* sharedTargets = nullptr;  // while all actions are updated together

QPointer<QWidget> menuBarLender;  // the control whose keys an open menu or the menu bar holds
QPointer<QCoreApplication> lendingTracked;

bool IsMenu(const QWidget* widget) {
    return qobject_cast<const QMenuBar*>(widget) != nullptr || qobject_cast<const QMenu*>(widget) != nullptr;
}

// The menu bar shown in the window, when it has one with a menu to open.
QMenuBar* ShownMenuBar(const QWidget& window) {
    for (QMenuBar* const bar : window.findChildren<QMenuBar*>()) {
        if (bar->window() == &window && bar->isVisible() && bar->isEnabled()) return bar;
    }
    return nullptr;
}

// F10 opens the first menu of the active window's menu bar, as on the rest of this desktop, so that the menus are
// reached from the keyboard without Alt; the window's own preview of the key runs first. Shift+F10 stays the key of
// the context menus.
class MenuBarKey final : public QObject {
public:
    using QObject::QObject;

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || pending_) return false;
        const auto& key = *static_cast<const QKeyEvent*>(event);
        if (key.key() != Qt::Key_F10 || (key.modifiers() & ~Qt::KeypadModifier) != 0 || key.isAutoRepeat()) {
            return false;
        }
        auto* const widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || QApplication::activePopupWidget() != nullptr || !widget->isActiveWindow()) {
            return false;
        }
        QMenuBar* const bar = ShownMenuBar(*widget->window());
        if (bar == nullptr) return false;
        // The key goes on through its widgets (the window's preview merges its menus into the bar), and the menu opens
        // once they are done with it.
        pending_ = true;
        QTimer::singleShot(0, bar, [this, bar = QPointer{bar}] {
            pending_ = false;
            if (!bar || !bar->isVisible() || QApplication::activePopupWidget() != nullptr) return;
            for (QAction* const action : bar->actions()) {
                if (action->menu() != nullptr && action->isVisible() && action->isEnabled()) {
                    bar->setActiveAction(action);
                    return;
                }
            }
        });
        return false;
    }

    bool pending_ = false;
};

// The first menu that opens takes the keys from the control that has them, which is told so. Sliding the pointer
// along the menu bar then gives the bar the keys between one menu and the next, with no change of focus told: that
// control lends them from the first menu on.
class MenuLoan final : public QObject {
public:
    using QObject::QObject;

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            return false;
        }
        auto* const widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && !IsMenu(widget)) menuBarLender = widget;
        return false;
    }
};

void TrackMenuBarLoans() {
    auto* const application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr || lendingTracked == application) return;
    lendingTracked = application;
    application->installEventFilter(new MenuBarKey{application});
    application->installEventFilter(new MenuLoan{application});
    QObject::connect(application, &QApplication::focusChanged, application, [](QWidget* old, QWidget* now) {
        if (qobject_cast<QMenuBar*>(now) != nullptr) {
            if (old != nullptr && !IsMenu(old) && old->window() == now->window()) menuBarLender = old;
        } else if (now != nullptr && !IsMenu(now)) {
            menuBarLender = nullptr;
        }
    });
}

// From the start of every program with windows, before any menu bar is worked.
Q_COREAPP_STARTUP_FUNCTION(TrackMenuBarLoans)

// A graphic control is never a target, and a scheme has thousands.
void AppendControls(Targets& targets, const TWinControl& parent) {
    for (TControl* const child : parent.Controls()) {
        if (child->AsWinControl() == nullptr || !child->IsShown()) continue;
        targets.push_back({.control = child});
        AppendControls(targets, *child->AsWinControl());
    }
}

void AppendWidgets(Targets& targets, QWidget& widget) {
    targets.push_back({.widget = &widget});
    if (const auto* const host = dynamic_cast<ControlHost*>(&widget)) return AppendControls(targets, host->Surface());
    for (QObject* const object : widget.children()) {
        auto* const child = qobject_cast<QWidget*>(object);
        if (child != nullptr && child->isVisible() && !child->isWindow()) AppendWidgets(targets, *child);
    }
}

// The focused control comes with what it lies in: of two editors on a form, the one being worked in is meant.
void AppendForm(Targets& targets, QWidget& form) {
    for (QWidget* widget = ActiveControlOf(form); widget != nullptr && widget != &form;
         widget = widget->parentWidget()) {
        const auto* const host = dynamic_cast<ControlHost*>(widget);
        TControl* control = host != nullptr ? host->Surface().ActiveControl() : nullptr;
        for (; control != nullptr; control = control->Parent()) targets.push_back({.control = control});
        targets.push_back({.widget = widget});
    }
    if (const auto* const host = dynamic_cast<ControlHost*>(&form); host && host->Surface().ActiveControl()) {
        targets.push_back({.control = host->Surface().ActiveControl()});
    }
    AppendWidgets(targets, form);
}

Targets CollectTargets() {
    Targets targets;
    QWidget* const active = QApplication::activeWindow();
    if (active != nullptr) AppendForm(targets, *active);
    if (mainForm && mainForm != active) AppendForm(targets, *mainForm);
    return targets;
}

const QWidget* WindowOf(const QObject& action) {
    for (QObject* object = action.parent(); object != nullptr; object = object->parent()) {
        if (const auto* const widget = qobject_cast<QWidget*>(object)) return widget->window();
    }
    return nullptr;
}

std::vector<QPointer<Action>> ActionsWith(TShortCut shortCut, const QWidget& window) {
    std::vector<QPointer<Action>> own;
    std::vector<QPointer<Action>> global;
    for (Action* const action : allActions) {
        if (std::ranges::find(action->ShortCuts(), shortCut) == action->ShortCuts().end()) continue;
        const QWidget* const home = WindowOf(*action);
        if (home == &window) {
            own.emplace_back(action);
        } else if ((home == nullptr || home == mainForm) && QApplication::activeModalWidget() == nullptr) {
            global.emplace_back(action);
        }
    }
    own.insert(own.end(), global.begin(), global.end());
    return own;
}

}  // namespace

Action::Action(QObject* parent, std::string_view caption, std::string_view hint) : QAction{parent} {
    TrackMenuBarLoans();
    SetCaption(caption);
    SetHint(hint);
    connect(this, &QAction::triggered, [this] { Guarded([this] { Run(); }); });
    allActions.push_back(this);
    RequestActionUpdate();
}

Action::~Action() {
    std::erase(allActions, this);
}

// A menu shows what follows the tab as the shortcut; Qt's own table never sees the key.
void Action::SetCaption(std::string_view caption) {
    caption_ = std::string{caption};
    setText(ToQt(shortCuts_.empty() ? caption_ : caption_ + '\t' + ShortCutToText(shortCuts_.front())));
    setIconText(ToQt(caption_).remove('&'));
}

void Action::SetHint(std::string_view hint) {
    setToolTip(ToQt(GetShortHint(hint)));
    setStatusTip(ToQt(GetLongHint(hint)));
}

// A text that names no key gives modifiers alone, which a bare AltGr or Shift would fire: such a shortcut is dropped.
void Action::SetShortCuts(std::vector<TShortCut> shortCuts) {
    std::erase_if(shortCuts, [](const TShortCut& shortCut) { return shortCut.key == TKey::None; });
    shortCuts_ = std::move(shortCuts);
    SetCaption(caption_);
}

std::optional<ActionTarget> Action::FindTarget() {
    const Targets collected = sharedTargets != nullptr ? Targets{} : CollectTargets();
    for (const KeptTarget& kept : sharedTargets != nullptr ? *sharedTargets : collected) {
        const std::optional<ActionTarget> target = kept.Live();
        if (target && HandlesTarget(*target)) return target;
    }
    return std::nullopt;
}

// A failure is reported once: closing the box is input, and would bring the next.
void Action::Update() {
    try {
        if (!OnExecute) {
            const std::optional<ActionTarget> target = FindTarget();
            if (!target) return setEnabled(false);
            UpdateTarget(*target);
        }
        if (OnUpdate) OnUpdate(*this);
    } catch (...) {
        setEnabled(false);
        if (!std::exchange(updateFailed_, true)) ReportExceptionLater(std::current_exception());
    }
}

bool Action::Execute() {
    Update();
    if (!isEnabled()) return false;
    trigger();
    return true;
}

void Action::Run() {
    RequestActionUpdate();
    if (const std::function<void()> handler = OnExecute) return handler();
    const std::optional<ActionTarget> target = FindTarget();
    if (!target) return;
    std::optional<TComponent::Pin> pin;
    if (target->control != nullptr) pin.emplace(*target->control);
    ExecuteTarget(*target);
}

QWidget* ActiveControlOf(const QWidget& window) {
    TrackMenuBarLoans();
    QWidget* const focus = window.focusWidget();
    if (qobject_cast<QMenuBar*>(focus) != nullptr && menuBarLender && menuBarLender->window() == window.window()) {
        return menuBarLender;
    }
    return focus;
}

bool HoldsKeys(const QWidget& widget) {
    return widget.hasFocus() || (widget.isActiveWindow() && ActiveControlOf(*widget.window()) == &widget);
}

QWidget* MainForm() {
    return mainForm;
}

void SetMainForm(QWidget* form) {
    mainForm = form;
}

void UpdateAllActions() {
    const Targets targets = allActions.empty() ? Targets{} : CollectTargets();
    sharedTargets = &targets;
    for (std::size_t i = 0; i < allActions.size(); ++i) allActions[i]->Update();
    sharedTargets = nullptr;

    for (std::size_t i = 0; i < ControlHost::All().size(); ++i) {
        if (ControlHost::All()[i]->isVisible()) ControlHost::All()[i]->Surface().UpdateShownActions();
    }
}

bool RunShortCut(TShortCut shortCut, const QWidget& window) {
    if (shortCut.key == TKey::None) return false;  // a modifier pressed alone, or a key we have no name for
    return std::ranges::any_of(ActionsWith(shortCut, window),
                               [](Action* action) { return action && action->Execute(); });
}

}  // namespace velmora
