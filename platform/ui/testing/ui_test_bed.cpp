#include "platform/ui/testing/ui_test_bed.h"

#include <QScreen>
#include <cstdlib>

#include "platform/controls/graphics/text_block.h"
#include "platform/controls/services/timer.h"
#include "platform/ui/application.h"
#include "platform/ui/control_host.h"
#include "platform/ui/input_events.h"
#include "platform/ui/qt_values.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

// An event brings about others: a change a flush, and that a paint.
constexpr int kEventRounds = 4;

Qt::MouseButton QtButtonOf(TMouseButton button) {
    constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
    return kButtons[static_cast<int>(button)];
}

void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text, bool repeat = false) {
    QWidget* const receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (receiver == nullptr) throw EInvalidOperation{"No window has the keyboard"};
    QKeyEvent event{type, key, modifiers, text, repeat};
    QApplication::sendEvent(receiver, &event);
}

void Stroke(int key, Qt::KeyboardModifiers modifiers, const QString& text, int repeats) {
    SendKey(QEvent::KeyPress, key, modifiers, text);
    for (int i = 0; i < repeats; ++i) {
        SendKey(QEvent::KeyRelease, key, modifiers, text, true);
        SendKey(QEvent::KeyPress, key, modifiers, text, true);
    }
    if (QApplication::activeWindow() != nullptr) SendKey(QEvent::KeyRelease, key, modifiers, text);
    UiTestBed::ProcessEvents();
}

QString TextOf(TKey key, TShiftState keys) {
    const QChar character{static_cast<int>(key)};
    const bool isControl = key == TKey::Back || key == TKey::Tab || key == TKey::Return || key == TKey::Escape;
    const bool isPrintable = key == TKey::Space || (key >= KeyOf('0') && key <= KeyOf('Z'));
    if (keys.Has(TShift::ssCtrl) || !(isControl || isPrintable)) return {};
    return keys.Has(TShift::ssShift) ? character : character.toLower();
}

const TMenuItem* FindItem(const TMenuItems& items, std::string_view caption) {
    for (const TMenuItem& item : items) {
        if (!item.enabled) continue;
        if (StripAccelerator(item.caption) == caption) return &item;
        if (const TMenuItem* const found = FindItem(item.items, caption)) return found;
    }
    return nullptr;
}

}  // namespace

void StartTestApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("VELMORA_TEST_PLATFORM", "offscreen").toUtf8());
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // A thread's own objects end before the static ones, as the application must.
    thread_local const Application application{argc, argv, "Test"};
}

void SavePicture(const TBitmap& picture, std::string_view name) {
    const QString folder = qEnvironmentVariable("VELMORA_TEST_PICTURES");
    if (!folder.isEmpty()) ViewOf(picture).save(folder + '/' + ToQt(name) + ".png");
}

// Taken once for a whole gesture, since the control may move or go in the middle of it.
struct UiTestBed::Spot {
    Spot(TControl& control, TPoint point)
        : host{ControlHost::Of(control)}, position{ToQt(point + control.ClientOrigin())} {
        if (!host) throw EInvalidOperation{"The control is not shown"};
    }

    QPointer<ControlHost> host;
    QPoint position;
};

UiTestBed::UiTestBed() {
    StartTestApplication();
    timers::SetClock([this] { return now_; });
    realDialogs_ = InstallDialogs(this);
    realMessageBoxes_ = SetMessageBoxHandler([this](const TMessageBox& box) {
        CancelMouseCapture();
        messageBoxes.push_back(box);
        if (answers.empty()) return box.Refusal();
        const TModalResult answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

UiTestBed::~UiTestBed() {
    windows_.clear();
    ProcessEvents();
    SetMessageBoxHandler(realMessageBoxes_);
    InstallDialogs(realDialogs_);
    timers::SetClock(nullptr);
}

QWidget& UiTestBed::Show(TControl& control) {
    Show(*windows_.emplace_back(std::make_unique<ControlHost>(control)));
    return *windows_.back();
}

void UiTestBed::Show(QWidget& window) {
    window.show();
    window.activateWindow();
    if (!ProcessEventsUntil([&] { return window.isActiveWindow(); }))
        throw EInvalidOperation{"The window stays inactive"};
}

TBitmap UiTestBed::Screenshot(QWidget& window) {
    ProcessEvents();
    return FromQt(window.screen()->grabWindow(window.winId()).toImage());
}

void UiTestBed::ProcessEvents() {
    for (int round = 0; round < kEventRounds; ++round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool UiTestBed::ProcessEventsUntil(const std::function<bool()>& condition) {
    return WaitUntil([&] {
        ProcessEvents();
        return condition();
    });
}

void UiTestBed::AdvanceTime(std::chrono::milliseconds time) {
    const timers::Time end = now_ + time;
    for (auto due = timers::NextDue(); due && *due <= end; due = timers::NextDue()) {
        now_ = std::max(now_, *due);
        timers::RunDue();
    }
    now_ = std::max(now_, end);
    ProcessEvents();
}

// As on X11, the request for a context menu follows the right press.
void UiTestBed::SendMouse(const Spot& spot, MouseStep step, TMouseButton button, TShiftState keys) {
    constexpr QEvent::Type kTypes[] = {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseMove,
                                       QEvent::MouseButtonRelease};
    const Qt::MouseButton changed = step == MouseStep::Move ? Qt::NoButton : QtButtonOf(button);
    buttonsDown_ = step == MouseStep::Release ? buttonsDown_ & ~changed : buttonsDown_ | changed;
    if (!spot.host) return;
    const QPoint onScreen = spot.host->mapToGlobal(spot.position);
    QMouseEvent event{kTypes[static_cast<int>(step)],          spot.position,    onScreen, changed,
                      Qt::MouseButtons::fromInt(buttonsDown_), ModifiersOf(keys)};
    QApplication::sendEvent(spot.host, &event);
    if (spot.host && step == MouseStep::Press && changed == Qt::RightButton) {
        QContextMenuEvent request{QContextMenuEvent::Mouse, spot.position, onScreen};
        QApplication::sendEvent(spot.host, &request);
    }
    ProcessEvents();
}

void UiTestBed::MouseDown(TControl& at, TPoint point, TMouseButton button, TShiftState keys) {
    SendMouse({at, point}, MouseStep::Press, button, keys);
}

void UiTestBed::MouseMove(TControl& at, TPoint point, TShiftState keys) {
    SendMouse({at, point}, MouseStep::Move, {}, keys);
}

void UiTestBed::MouseUp(TControl& at, TPoint point, TMouseButton button, TShiftState keys) {
    SendMouse({at, point}, MouseStep::Release, button, keys);
}

void UiTestBed::Click(TControl& at, TPoint point, TMouseButton button, TShiftState keys) {
    const Spot spot{at, point};
    for (const MouseStep step : {MouseStep::Move, MouseStep::Press, MouseStep::Release})
        SendMouse(spot, step, button, keys);
}

void UiTestBed::DoubleClick(TControl& at, TPoint point) {
    const Spot spot{at, point};
    for (const MouseStep step : {MouseStep::Press, MouseStep::Release, MouseStep::SecondPress, MouseStep::Release}) {
        SendMouse(spot, step, TMouseButton::mbLeft, {});
    }
}

void UiTestBed::Drag(TControl& at, TPoint from, TPoint to, TShiftState keys) {
    const Spot start{at, from};
    const Spot middle{at, {(from.x + to.x) / 2, (from.y + to.y) / 2}};
    const Spot end{at, to};
    SendMouse(start, MouseStep::Press, TMouseButton::mbLeft, keys);
    SendMouse(middle, MouseStep::Move, {}, keys);
    SendMouse(end, MouseStep::Move, {}, keys);
    SendMouse(end, MouseStep::Release, TMouseButton::mbLeft, keys);
}

void UiTestBed::Wheel(TControl& at, TPoint point, int notches, TShiftState keys) {
    const Spot spot{at, point};
    const QPoint angle{0, notches * QWheelEvent::DefaultDeltasPerStep};
    QWheelEvent event{spot.position,
                      spot.host->mapToGlobal(spot.position),
                      {},
                      angle,
                      Qt::NoButton,
                      ModifiersOf(keys),
                      Qt::NoScrollPhase,
                      false};
    QApplication::sendEvent(spot.host, &event);
    ProcessEvents();
}

void UiTestBed::PressKey(TKey key, TShiftState keys, int repeats) {
    Qt::KeyboardModifiers modifiers = ModifiersOf(keys);
    modifiers.setFlag(Qt::KeypadModifier, key >= TKey::Multiply && key <= TKey::Divide);
    Stroke(QtKeyOf(key), modifiers, TextOf(key, keys), repeats);
}

void UiTestBed::TypeText(std::string_view text, TShiftState keys) {
    for (const QChar character : ToQt(text)) Stroke(character.toUpper().unicode(), ModifiersOf(keys), character, 0);
}

std::function<void()> UiTestBed::ChooseFromMenu(const TMenuItems& items, TPoint /*screenPoint*/) {
    menus.push_back(items);
    const TMenuItem* const item = menuChoice.empty() ? nullptr : FindItem(items, std::exchange(menuChoice, {}));
    return item != nullptr ? item->onClick : nullptr;
}

}  // namespace velmora
