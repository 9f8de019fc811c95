// Work handed from any thread to the one that runs a loop. The loop, with or without windows, watches Fd() and calls
// RunPending() when it is readable.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/os/wait.h"

namespace velmora {

class CallbackQueue {
public:
    // The queue of the program's main loop.
    static const std::shared_ptr<CallbackQueue>& Main();

    int Fd() const { return pending_.Fd(); }
    void Post(std::function<void()> work);

    // Runs what was waiting when it was called, in order. It may be entered again from inside the work, as under a
    // modal dialog. An exception reaches the caller and leaves the rest waiting.
    void RunPending();

private:
    std::function<void()> TakeNext();

    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    LocalEvent pending_;  // set while the queue is not empty
};

}  // namespace velmora
