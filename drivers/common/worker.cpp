#include "drivers/common/worker.h"

#include <cstdlib>

#include "drivers/common/exceptions.h"

namespace velmora {
namespace {

void RunLogged(const LineLog& log, const std::function<void()>& step) {
    if (FailOnException(step) < 0) log.Error("Unexpected driver error", GetSystemError());
}

}  // namespace

std::chrono::milliseconds RetryPeriod() {
    constexpr std::chrono::seconds kUsual{10};
    const char* setting = std::getenv("VELMORA_RETRY_MS");
    const std::chrono::milliseconds chosen{setting != nullptr ? std::atoi(setting) : 0};
    return chosen.count() > 0 ? chosen : kUsual;
}

void Worker::Start(const LineLog& log, ThreadLabel label, std::function<void()> body, std::function<void()> finish) {
    running_ = true;
    thread_ = std::thread{[this, &log, label, body = std::move(body), finish = std::move(finish)] {
        log.Print(label.level, "%s%s started, version %s", label.noun, label.name, label.version);
        RunLogged(log, body);
        // Already now: a peer that sees its connection closed may come back at once, and must find the slot free.
        running_ = false;
        RunLogged(log, finish);
        log.Print(label.level, "%s%s stopped", label.noun, label.name);
    }};
}

void Worker::Stop() {
    RequestStop();
    const std::scoped_lock lock{joining_};
    if (thread_.joinable()) thread_.join();
}

int Worker::LineState(bool open) const {
    if (running_) return open ? 1 : 0;
    SetSystemError(kErrorInvalidThreadId);
    return 0;
}

bool Worker::Idle(Deadline deadline) const {
    constexpr int kStop = 0;
    constexpr int kWake = 1;
    const int ready = WaitAny({StopFd(), WakeFd()}, deadline);
    if (ready == kWaitFailed) throw std::system_error{errno, std::generic_category()};
    if (ready == kWake) TakeWake();
    return ready != kStop;
}

}  // namespace velmora
