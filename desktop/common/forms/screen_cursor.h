// The hourglass for the length of a routine: the previous cursor comes back when the last copy of the guard goes,
// also when the routine ends with an exception. Guards made on other threads touch nothing, so worker threads may
// run the same code.
//
//     const auto busy = SetScreenCursor(Qt::WaitCursor);
#pragma once

#include <QCursor>
#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

using TScreenCursorGuard = std::shared_ptr<void>;

// Never throws; null when the guard could not be made, and the cursor then stays as it was.
TScreenCursorGuard SetScreenCursor(Qt::CursorShape cursor);

// Waits with the cursor shown; with `blockInput` every key and click of the program in that time is lost. The
// callback may end the wait early by setting `done`.
void WaitWithHooks(std::chrono::milliseconds time, bool stopOnTerminate, bool blockInput, Qt::CursorShape cursor,
                   int data, const std::function<void(int data, bool& done)>& callback);

}  // namespace velmora
