// The main loop of a program without windows: the main thread's posted calls, its callback queue and its timers.
#pragma once

#include <functional>

#include "platform/os/descriptor.h"

namespace velmora {

// Runs until `done` holds, checked after each round, or until `stop` becomes readable; false when stopped.
// It takes the post hook for its run and gives it back empty.
bool RunEventLoop(const std::function<bool()>& done, int stop = kNoDescriptor);

}  // namespace velmora
