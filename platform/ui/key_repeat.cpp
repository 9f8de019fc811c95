#include "platform/ui/key_repeat.h"

#include <QGuiApplication>
#include <utility>

// Last, since it defines macros with the names of Qt's event types.
#include <X11/XKBlib.h>
#undef KeyPress
#undef KeyRelease
#undef FocusOut

namespace velmora {

KeyRepeat::KeyRepeat() {
    if (QGuiApplication::platformName() != "xcb") return;  // asking the offscreen platform crashes
    if (const auto* const x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        XkbSetDetectableAutoRepeat(x11->display(), True, nullptr);
    }
}

bool KeyRepeat::IsUnmarkedRepeat(const QEvent& event) {
    // The release may go to another program.
    if (event.type() == QEvent::FocusOut) heldScanCode_ = 0;
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) return false;

    const auto& key = static_cast<const QKeyEvent&>(event);
    const quint32 scanCode = key.nativeScanCode();
    if (key.isAutoRepeat() || scanCode == 0) return false;
    if (event.type() == QEvent::KeyPress) return std::exchange(heldScanCode_, scanCode) == scanCode;
    if (scanCode == heldScanCode_) heldScanCode_ = 0;
    return false;
}

}  // namespace velmora
