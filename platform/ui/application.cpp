#include "platform/ui/application.h"

#include <QComboBox>
#include <QLibraryInfo>
#include <QMenu>
#include <QThread>
#include <QTranslator>
#include <clocale>

#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/main_thread.h"
#include "platform/controls/services/message_box.h"
#include "platform/controls/services/timer.h"
#include "platform/remote/callback_queue.h"
#include "platform/ui/actions.h"
#include "platform/ui/control_host.h"
#include "platform/ui/input_events.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kWidgetFontHeight = -12;

struct PaletteEntry {
    QPalette::ColorRole role;
    TColor color;
};

constexpr PaletteEntry kPalette[] = {
    {QPalette::Base, clWindow},         {QPalette::Text, clWindowText},
    {QPalette::WindowText, clBtnText},  {QPalette::ButtonText, clBtnText},
    {QPalette::Highlight, clHighlight}, {QPalette::HighlightedText, clHighlightText},
    {QPalette::ToolTipBase, clInfoBk},  {QPalette::ToolTipText, clInfoText},
    {QPalette::Link, clHotLight},
};

// Widgets get the fixed colours of the controls, whatever the desktop's theme.
QPalette SystemPalette() {
    QPalette palette{ToQt(clBtnFace)};
    for (const auto& [role, color] : kPalette) palette.setColor(role, ToQt(color));
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, ToQt(clGrayText));
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, ToQt(clBtnFace));
    return palette;
}

// For what must be set before Qt starts.
int& Prepared(int& argc) {
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QGuiApplication::setDesktopSettingsAware(false);
    return argc;
}

void TranslateQtDialogs(QCoreApplication& application) {
    auto* const translator = new QTranslator{&application};
    if (translator->load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
}

bool MayChangeActions(QEvent::Type type) {
    return type == QEvent::MouseButtonRelease || type == QEvent::KeyPress || type == QEvent::FocusIn ||
           type == QEvent::WindowActivate;
}

// A dropped-down list closes on the question that its key's press asks first, and a dialog that its choice opens
// runs before the press itself arrives: asked again then, by us or by Qt for a press passed on within the list, the
// closed list would take its item once more. A closed list takes no more keys. (A completer's list passes on what
// is typed even while it is hidden, so that no letter is lost.)
bool KeyForClosedList(const QWidget& receiver, QEvent::Type type) {
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease) return false;
    const QWidget& window = *receiver.window();
    return window.windowType() == Qt::Popup && !window.isVisible() &&
           qobject_cast<const QComboBox*>(window.parentWidget()) != nullptr;
}

// A text field keeps the keys that it edits with, such as Del and Ctrl+C.
bool KeepsKey(QWidget& receiver, const QKeyEvent& event) {
    QKeyEvent question{QEvent::ShortcutOverride, event.key(), event.modifiers(), event.text()};
    question.ignore();
    QCoreApplication::sendEvent(&receiver, &question);
    return question.isAccepted();
}

// Enter, Escape and accelerators also reach the controls of a window whose focus is on a plain widget.
bool OfferToOtherHosts(const QWidget& receiver, const QKeyEvent& event) {
    const TKeyEvent key = FromQt(event);
    const char accelerator = key.shift.Has(TShift::ssAlt) && !key.repeat ? CharacterOf(event) : 0;
    return std::ranges::any_of(std::vector{ControlHost::All()}, [&](ControlHost* host) {
        if (host->window() != receiver.window() || host->isAncestorOf(&receiver)) return false;
        if (!host->isVisible() || !host->isEnabled()) return false;
        KeyRouter& keys = host->Surface().Keys();
        return keys.OfferDialogKey(key) || (accelerator != 0 && keys.OfferAccelerator(accelerator));
    });
}

// Qt measures a menu before it shows it, so its actions are updated at the request, not at the showing.
void UpdateActionsBefore(QMenu& menu) {
    QObject::connect(&menu, &QMenu::aboutToShow, [] { Guarded(UpdateAllActions); });
}

}  // namespace

Application::Application(int& argc, char** argv, std::string title)
    : QApplication{Prepared(argc), argv}, callbacks_{CallbackQueue::Main()->Fd(), QSocketNotifier::Read} {
    std::setlocale(LC_NUMERIC, "C");  // Qt has just taken the user's locale
    setApplicationName(ToQt(title));
    SetApplicationTitle(std::move(title));
    setStyle("Fusion");
    setPalette(SystemPalette());
    setFont(ToQt(TFontData{.height = kWidgetFontHeight}));
    TranslateQtDialogs(*this);
    InstallLoopHooks();
}

Application::~Application() {
    FreeReleasedComponents();
    SetPostHook(nullptr);
    SetReleaseHook(nullptr);
    SetActionUpdateHook(nullptr);
    timers::SetRescheduleHook(nullptr);
}

void Application::InstallLoopHooks() {
    for (QTimer* const tick : {&timerTick_, &actionTick_, &releaseTick_}) tick->setSingleShot(true);
    timerTick_.setTimerType(Qt::PreciseTimer);
    Connect(&timerTick_, &QTimer::timeout, this, [this] { RunTimers(); });
    Connect(&actionTick_, &QTimer::timeout, this, [] { UpdateAllActions(); });
    Connect(&releaseTick_, &QTimer::timeout, this, [this] { FreeReleased(); });
    // Readers of archives and the connections to the project server wait on other threads until it has run.
    Connect(&callbacks_, &QSocketNotifier::activated, this, [] { CallbackQueue::Main()->RunPending(); });

    const auto wake = [this] { QMetaObject::invokeMethod(this, RunPostedCalls, Qt::QueuedConnection); };
    SetPostHook(wake);
    wake();
    timers::SetRescheduleHook([this] { timerTick_.start(0); });
    SetReleaseHook([this] { releaseTick_.start(); });
    SetActionUpdateHook([this] {
        if (!actionTick_.isActive()) actionTick_.start();
    });
}

void Application::RunTimers() {
    using std::chrono::milliseconds;
    constexpr milliseconds kLongestWait = std::chrono::hours{1};
    timers::RunDue();
    if (const std::optional<timers::Time> due = timers::NextDue()) {
        timerTick_.start(
            std::clamp(std::chrono::ceil<milliseconds>(*due - timers::Now()), milliseconds{0}, kLongestWait));
    }
}

// Under a modal dialog, the handler that opened it may belong to a released component.
void Application::FreeReleased() {
    releaseWaits_ = depth_ > 1;
    if (!releaseWaits_) FreeReleasedComponents();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    bool result = true;
    ++depth_;
    try {
        result = Deliver(receiver, event);
    } catch (...) {
        // No box can open inside a paint.
        (event->type() == QEvent::Paint ? ReportExceptionLater : ReportException)(std::current_exception());
    }
    if (--depth_ == 0 && std::exchange(releaseWaits_, false)) releaseTick_.start();
    return result;
}

bool Application::Deliver(QObject* receiver, QEvent* event) {
    if (receiver->isWindowType() && keyRepeat_.IsUnmarkedRepeat(*event)) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        QKeyEvent repeat{
            key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(), key.nativeModifiers(),
            key.text(), true};
        return QApplication::notify(receiver, &repeat);
    }
    if (!receiver->isWidgetType()) return QApplication::notify(receiver, event);
    auto& widget = static_cast<QWidget&>(*receiver);
    if (KeyForClosedList(widget, event->type())) return true;
    if (MayChangeActions(event->type())) RequestActionUpdate();
    if (event->type() == QEvent::KeyPress) return DeliverKeyPress(widget, static_cast<QKeyEvent&>(*event));
    if (event->type() == QEvent::Show && (widget.windowType() == Qt::Popup || widget.isModal())) CancelMouseCapture();
    if (event->type() == QEvent::Polish) {
        if (auto* const menu = qobject_cast<QMenu*>(&widget)) UpdateActionsBefore(*menu);
    }
    return QApplication::notify(receiver, event);
}

bool Application::DeliverKeyPress(QWidget& receiver, QKeyEvent& event) {
    const QPointer alive{&receiver};
    const TKeyEvent key = FromQt(event);
    const bool mayBeShortCut = activePopupWidget() == nullptr && !KeepsKey(receiver, event);
    if (mayBeShortCut && RunShortCut({key.key, key.shift}, *receiver.window())) return true;
    const bool result = QApplication::notify(&receiver, &event);
    return (alive && !event.isAccepted() && OfferToOtherHosts(receiver, event)) || result;
}

}  // namespace velmora
