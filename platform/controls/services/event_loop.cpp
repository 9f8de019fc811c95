#include "platform/controls/services/event_loop.h"

#include <chrono>

#include "platform/controls/services/main_thread.h"
#include "platform/controls/services/timer.h"
#include "platform/os/wait.h"
#include "platform/remote/callback_queue.h"

namespace velmora {

bool RunEventLoop(const std::function<bool()>& done, int stop) {
    const LocalEvent posted;
    SetPostHook([&posted] { posted.Set(); });
    struct HookReset {
        ~HookReset() { SetPostHook(nullptr); }
    } reset;
    const auto& callbacks = CallbackQueue::Main();
    for (;;) {
        posted.Take();
        RunPostedCalls();
        callbacks->RunPending();
        timers::RunDue();
        if (done()) return true;
        const auto due = timers::NextDue();
        const Deadline deadline = due ? Deadline{*due} : kForever;
        const WaitItem items[] = {posted.Fd(), callbacks->Fd(), stop};
        const int ready = WaitAny(std::span{items, stop == kNoDescriptor ? 2u : 3u}, deadline);
        if (ready == 2) return false;
    }
}

}  // namespace velmora
