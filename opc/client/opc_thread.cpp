#include "opc/client/opc_thread.h"

#include <algorithm>
#include <future>

#include "core/log/log.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kUpkeepPeriod{500};
constexpr std::size_t kMaxExceptionText = 1024;

void LogException(const std::exception& error) {
    const std::string text = ReplaceLineBreaks(error.what()).substr(0, kMaxExceptionText);
    LogPrintf(kLogError, "%s\n", text);
}

}  // namespace

OpcThread::OpcThread(std::function<std::chrono::milliseconds()> upkeep)
    : upkeep_{std::move(upkeep)}, thread_{[this] { Loop(); }} {}

OpcThread::~OpcThread() {
    stop_.Set();
    thread_.join();
}

void OpcThread::Run(const std::function<void()>& work) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    Post([&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    // A loop that has ended runs nothing more: not waited for, or the caller would wait for ever.
    while (finished.wait_for(kUpkeepPeriod) != std::future_status::ready) {
        if (ended_) return;
    }
    finished.get();
}

void OpcThread::Loop() {
    std::chrono::milliseconds wait = kUpkeepPeriod;
    for (;;) {
        const int woken = WaitAny({stop_.Fd(), queue_->Fd()}, Deadline{wait});
        if (woken == 0 || woken == kWaitFailed) {
            ended_ = true;
            return;
        }
        wait = kUpkeepPeriod;
        try {
            queue_->RunPending();
            if (!stop_.IsSet()) wait = std::clamp(upkeep_(), std::chrono::milliseconds{1}, kUpkeepPeriod);
        } catch (const std::exception& error) {
            LogException(error);
        }
    }
}

}  // namespace velmora
