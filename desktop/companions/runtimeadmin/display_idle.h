// The idle time that the X server's screen-saver extension keeps for the whole display.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

class ScreenSaverQuery {
public:
    // Nothing without a display or without the extension.
    static std::unique_ptr<ScreenSaverQuery> Open();
    ~ScreenSaverQuery();

    std::optional<std::chrono::milliseconds> IdleTime();

private:
    ScreenSaverQuery() = default;

    void* display_ = nullptr;
    void* info_ = nullptr;
};

}  // namespace velmora
