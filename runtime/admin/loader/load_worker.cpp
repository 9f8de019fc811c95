#include "runtime/admin/loader/load_worker.h"

#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr std::string_view kThreadName = "configloader.tcp";

}  // namespace

LoadWorker::~LoadWorker() {
    stop_.Set();
}

void LoadWorker::Start() {
    const std::scoped_lock lock{loading_};
    if (!thread_.joinable()) thread_ = std::jthread{[this] { Run(); }};
    request_.Set();
}

std::optional<LoadOutcome> LoadWorker::TakeOutcome() {
    done_.Take();
    const std::scoped_lock lock{loading_};
    return std::exchange(outcome_, std::nullopt);
}

void LoadWorker::Run() {
    LogPrintf(kLogStart, "TCP: Thread %s started\n", kThreadName);
    IoStatus status = IoStatus::Ok;
    while ((status = WaitFor(request_.Fd(), {.stop = stop_.Fd()})) == IoStatus::Ok) {
        request_.Take();
        RunLoad();
        LogPrint(kLogDebug, "Suspending transport\n");
        done_.Set();
    }
    if (status != IoStatus::Stopped) {
        SetErrorFromErrno();
        LogFailure(kLogFatal, "TCP: Unexpected main() loop error. Error code %d. %s\n");
        done_.Set();
    }
    LogPrintf(kLogStart, "TCP: Thread %s stopped\n", kThreadName);
}

void LoadWorker::RunLoad() {
    const std::scoped_lock lock{loading_};
    try {
        outcome_ = configuration_.Load(stop_.Fd());
    } catch (const ConfStopped&) {
        // Nobody waits for the outcome any more.
    } catch (const std::exception& error) {
        LogPrintf(kLogError, "%s\n", error.what());
    }
}

}  // namespace velmora
