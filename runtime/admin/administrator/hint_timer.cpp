#include "runtime/admin/administrator/hint_timer.h"

#include "core/system/processes.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view kThreadName = "runtimeadmin.hint";
constexpr milliseconds kWorkTick{1};
constexpr milliseconds kPauseTick{100};

}  // namespace

bool HintTimer::Start() try {
    lastReading_ = SysGetClockCounter();
    thread_ = std::thread{&HintTimer::Run, this};
    return true;
} catch (const std::system_error& error) {
    SetErrorFromErrno(error.code().value());
    return LogFailure(kLogFatal, "Unable to create HINT thread. Error code %d. %s.\n");
}

void HintTimer::Stop() {
    if (!thread_.joinable()) return;
    {
        const std::scoped_lock lock{mutex_};
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void HintTimer::Arm(int wait) {
    ArmAt(Clock::now() + std::max(milliseconds{wait}, kWorkTick));
}

// The clock counter is the low word of the steady clock's milliseconds.
void HintTimer::ArmForTick(std::uint32_t clockCounter) {
    const auto now = std::chrono::floor<milliseconds>(Clock::now());
    const auto ahead = static_cast<std::int32_t>(clockCounter - now.time_since_epoch().count());
    ArmAt(now + milliseconds{ahead});
}

void HintTimer::Disarm() {
    const std::scoped_lock lock{mutex_};
    work_.header->hintFlag = 0;
    cycle_.Receive(TaskEvt::Timer);
}

void HintTimer::ArmAt(Clock::time_point due) {
    const Clock::time_point now = Clock::now();
    std::unique_lock lock{mutex_};
    cycle_.Receive(TaskEvt::Timer);
    ReadCycleClock();
    due_ = due;
    ShowTimeLeft(now);
    work_.header->hintFlag = 1;

    // Most turns begin while the thread is ticking anyway, and do not pay for waking it.
    if (NextTick(now) >= plannedTick_) return;
    plannedTick_ = now;
    lock.unlock();
    changed_.notify_one();
}

void HintTimer::Run() {
    LogPrintf(kLogStart, "HINT: Thread %s started\n", kThreadName);
    SetThreadPriority(ThreadPriority::TimeCritical);
    std::unique_lock lock{mutex_};
    while (!stopping_) {
        Tick();
        const Clock::time_point next = NextTick(Clock::now());
        plannedTick_ = next;
        changed_.wait_until(lock, next);
    }
    LogPrint(kLogTrace, "HINT: Recv STOP event\n");
    LogPrintf(kLogStart, "HINT: Thread %s stopped\n", kThreadName);
}

bool HintTimer::TasksWork() const {
    return cycle_->flags.Has(TaskFlags::Cycle) && cycle_->status == TaskStatus::Work;
}

HintTimer::Clock::time_point HintTimer::NextTick(Clock::time_point now) const {
    const Clock::time_point regular = now + (TasksWork() ? kWorkTick : kPauseTick);
    return work_.header->hintFlag != 0 ? std::min(regular, due_) : regular;
}

void HintTimer::Tick() {
    SegmentHeader& header = *work_.header;
    const int elapsed = ReadCycleClock();
    const bool armed = header.hintFlag != 0;
    header.clockInc = elapsed;
    if (TasksWork()) {
        cycle_->hintTime += elapsed;
        const int awaited = header.taskIndex;
        if (armed && awaited > 0) work_.taskRuntime[awaited].hintTime += elapsed;
    }
    if (!armed) return;

    const Clock::time_point now = Clock::now();
    ShowTimeLeft(now);
    if (now < due_) return;
    header.hintFlag = 0;
    cycle_.Send(TaskEvt::Timer);
}

int HintTimer::ReadCycleClock() {
    const std::uint32_t now = SysGetClockCounter();
    return static_cast<int>(now - std::exchange(lastReading_, now));
}

void HintTimer::ShowTimeLeft(Clock::time_point now) const {
    work_.header->hintTimer = static_cast<std::int32_t>(std::chrono::ceil<milliseconds>(due_ - now).count());
}

}  // namespace velmora
