// The thread of one line or connection, with the descriptors that stop it and wake it. It is never killed: every wait
// of its body watches StopFd(). The owner stops it before destroying anything that the body uses.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "drivers/common/line_log.h"
#include "platform/os/wait.h"

namespace velmora {

// How a driver's threads introduce themselves in the log. The texts are literals.
struct ThreadLabel {
    std::string_view name;  // "modbusmaster.tcp"
    std::string_view version;
    std::string_view noun = "Thread ";  // before the name
    int level = kLogStart;              // of the lines that tell of its start and its end
};

// The pause before a port, a connection or a listener is tried again: 10 s, or VELMORA_RETRY_MS where that is set.
std::chrono::milliseconds RetryPeriod();

class Worker {
public:
    Worker() = default;
    ~Worker() { Stop(); }

    // `finish` runs on the thread after `body`, also when that has thrown.
    void Start(const LineLog& log, ThreadLabel label, std::function<void()> body, std::function<void()> finish);
    void RequestStop() const { stop_.Set(); }
    // Returns when the thread has ended.
    void Stop();
    void Wake() const { wake_.Set(); }

    // What a driver's GetLineState returns: 1 while the thread runs with its port `open`, else 0.
    int LineState(bool open) const;
    bool IsRunning() const { return running_; }

    // For the body.
    int StopFd() const { return stop_.Fd(); }
    int WakeFd() const { return wake_.Fd(); }
    bool TakeWake() const { return wake_.Take(); }
    // Waits for the deadline or a wake-up, which it takes. False when it is time to stop.
    bool Idle(Deadline deadline) const;

private:
    LocalEvent stop_;
    LocalEvent wake_;
    std::atomic<bool> running_ = false;
    std::mutex joining_;
    std::thread thread_;
};

}  // namespace velmora
