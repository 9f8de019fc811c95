#include "desktop/operatorview/display_check.h"

#include <X11/Xlib.h>

namespace velmora {

bool DisplayAnswers() {
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace velmora
