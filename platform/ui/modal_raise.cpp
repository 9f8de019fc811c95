#include "platform/ui/modal_raise.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace velmora {
namespace {

// The input extension's press of a pointer button; Qt reads the pointer through it when the server has it.
constexpr std::uint16_t kInputButtonPress = 4;

// The device event of the input extension, as far as the window it is meant for.
struct InputDeviceEvent {
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
    std::uint16_t deviceId;
    std::uint32_t time;
    std::uint32_t detail;
    std::uint32_t root;
    std::uint32_t event;
};

constexpr char kFilterName[] = "raise-modal-on-blocked-press";

// A child of the application, so that it goes with it.
class BlockedPressFilter : public QObject, public QAbstractNativeEventFilter {
public:
    explicit BlockedPressFilter(xcb_connection_t* connection) : QObject{qApp} {
        setObjectName(kFilterName);
        constexpr char kName[] = "XInputExtension";
        const xcb_query_extension_cookie_t cookie =
            xcb_query_extension(connection, static_cast<std::uint16_t>(std::strlen(kName)), kName);
        if (xcb_query_extension_reply_t* const reply = xcb_query_extension_reply(connection, cookie, nullptr)) {
            if (reply->present != 0) inputOpcode_ = reply->major_opcode;
            std::free(reply);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* const event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_BUTTON_PRESS) {
            Pressed(reinterpret_cast<const xcb_button_press_event_t*>(event)->event);
        } else if (kind == XCB_GE_GENERIC && inputOpcode_ != 0) {
            const auto* const input = reinterpret_cast<const InputDeviceEvent*>(event);
            if (input->extension == inputOpcode_ && input->eventType == kInputButtonPress) Pressed(input->event);
        }
        return false;  // the press goes on as it would: Qt drops it when the window is blocked
    }

private:
    static void Pressed(xcb_window_t window) {
        QWidget* const dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || QApplication::activePopupWidget() != nullptr) return;
        QWidget* const pressed = QWidget::find(window);
        if (pressed == nullptr) return;
        QWidget* const top = pressed->window();
        if (top == dialog || dialog->isAncestorOf(top)) return;
        BringToFront(dialog);
    }

    std::uint8_t inputOpcode_ = 0;
};

}  // namespace

void BringToFront(QWidget* dialog) {
    if (dialog == nullptr) return;
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    dialog->raise();
    dialog->activateWindow();
}

bool AnotherWindowStaysOnTop(const QWidget& modal) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::ranges::any_of(windows, [&](const QWidget* window) {
        return window != &modal && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

void KeepModalOnTop(QWidget& modal) {
    if (AnotherWindowStaysOnTop(modal)) modal.setWindowFlag(Qt::WindowStaysOnTopHint);
}

void RaiseModalOnBlockedPress() {
    if (QGuiApplication::platformName() != "xcb") return;  // the offscreen platform has no X server
    if (qApp->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly) != nullptr) return;
    const auto* const x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    qApp->installNativeEventFilter(new BlockedPressFilter{x11->connection()});
}

}  // namespace velmora
