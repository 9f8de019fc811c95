#include "desktop/companions/runtimeadmin/display_idle.h"

#include <cstdlib>

// The X headers define words such as None and Status as macros: they stay in this file.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace velmora {

std::unique_ptr<ScreenSaverQuery> ScreenSaverQuery::Open() {
    const char* const name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return nullptr;
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) {
        XCloseDisplay(display);
        return nullptr;
    }
    std::unique_ptr<ScreenSaverQuery> query{new ScreenSaverQuery};
    query->display_ = display;
    query->info_ = XScreenSaverAllocInfo();
    return query;
}

ScreenSaverQuery::~ScreenSaverQuery() {
    if (info_ != nullptr) XFree(info_);
    if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

std::optional<std::chrono::milliseconds> ScreenSaverQuery::IdleTime() {
    auto* const display = static_cast<Display*>(display_);
    auto* const info = static_cast<XScreenSaverInfo*>(info_);
    if (info == nullptr || XScreenSaverQueryInfo(display, DefaultRootWindow(display), info) == 0) return std::nullopt;
    return std::chrono::milliseconds{info->idle};
}

}  // namespace velmora
