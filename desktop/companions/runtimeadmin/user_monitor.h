// How long the user has left the computer alone, for the operator station's idle logoff. The time counts from the
// later of the last input and InitUserMonitor, on a monotonic clock, so neither the time before the monitor started
// nor a wrap of a tick counter can make it wrong. The screen-saver extension of the X server tells of input to any
// program; without it, only the input of this process counts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/os/export.h"

namespace velmora {

extern "C" {
VELMORA_API void InitUserMonitor();
VELMORA_API void DoneUserMonitor();
// Milliseconds since the last input; 0 while the monitor is not running.
VELMORA_API std::uint32_t GetUserIdleTime();
}

// For tests: the clock, and what the display says of its idle time (nothing when it cannot tell).
using UserMonitorClock = std::function<std::chrono::steady_clock::time_point()>;
using DisplayIdleTime = std::function<std::optional<std::chrono::milliseconds>()>;
void SetUserMonitorSources(UserMonitorClock clock, DisplayIdleTime display);
// What the program's own input hook records.
void NoteUserInput();

}  // namespace velmora
