#include "platform/ui/display_check.h"

#include <cstdlib>
#include <future>
#include <memory>
#include <string_view>
#include <thread>

// The X headers define words such as None and Status as macros: they stay in this file.
#include <X11/Xlib.h>

namespace velmora {
namespace {

std::string_view Environment(const char* name) {
    const char* const value = std::getenv(name);
    return value == nullptr ? std::string_view{} : std::string_view{value};
}

// The attempt runs on a thread of its own: when the time passes it is left behind, and it closes the connection
// itself should the server answer later.
bool XServerAnswers(std::chrono::milliseconds answerTime) {
    if (Environment("DISPLAY").empty()) return false;
    auto answered = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = answered->get_future();
    std::thread attempt{[answered] {
        Display* const display = XOpenDisplay(nullptr);
        if (display != nullptr) XCloseDisplay(display);
        answered->set_value(display != nullptr);
    }};
    if (answer.wait_for(answerTime) != std::future_status::ready) {
        attempt.detach();
        return false;
    }
    attempt.join();
    return answer.get();
}

}  // namespace

bool DisplayAnswers(std::chrono::milliseconds answerTime) {
    const std::string_view platforms = Environment("QT_QPA_PLATFORM");
    const std::string_view platform = platforms.substr(0, platforms.find_first_of(":;"));
    const bool waylandNamed = !Environment("WAYLAND_DISPLAY").empty();
    if (platform.empty()) return waylandNamed || XServerAnswers(answerTime);
    if (platform == "xcb") return XServerAnswers(answerTime);
    if (platform.starts_with("wayland")) return waylandNamed;
    return true;
}

}  // namespace velmora
