#include "runtime/admin/administrator/work_cycle.h"

#include <cmath>

#include "core/points/point_io.h"
#include "core/shm/cycle_limits.h"
#include "core/system/processes.h"
#include "core/time/date_time.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

std::string_view ModeName(TaskWaitMode mode) {
    switch (mode) {
        case TaskWaitMode::None: return "NONE";
        case TaskWaitMode::Hard: return "HARD";
        case TaskWaitMode::Soft: return "SOFT";
        case TaskWaitMode::Notify: return "NOTIFY";
    }
    return "UNKNOWN";
}

bool GetsWork(TaskWaitMode mode) {
    return mode == TaskWaitMode::Hard || mode == TaskWaitMode::Soft || mode == TaskWaitMode::Notify;
}

// Milliseconds between now and a reading of the clock counter, whichever is the earlier.
int DistanceTo(std::uint32_t clockCounter) {
    return std::abs(static_cast<std::int32_t>(SysGetClockCounter() - clockCounter));
}

}  // namespace

void WorkCycle::Start() {
    LogPrintf(kLogRuntime, "Work cycle started, start delay %d ms\n", firstDelayMs_);
    hint_.Apply([&] { record_->flags.Set(TaskFlags::Cycle); });
    Header().cycleState = CycleState::Stop;  // the grid begins anew
    if (record_->status != TaskStatus::Config) ResumeAfterSwitchIn();
}

void WorkCycle::Stop() {
    if (!IsRunning()) return;
    hint_.Apply([&] { record_->flags.Clear(TaskFlags::Cycle); });
    LogPrint(kLogRuntime, "Work cycle stopped\n");
}

void WorkCycle::OnTimer() {
    switch (record_->status) {
        case TaskStatus::Work: return CheckAwaitedTask(true);
        case TaskStatus::Ready: return BeginCycle();
        default: LogPrint(kLogWarning, "CYCLE: TIMER1 event ignored, cycle not in CONFIG or WORK or PAUSE state\n");
    }
}

void WorkCycle::OnStatus() {
    switch (record_->status) {
        case TaskStatus::Work: return CheckAwaitedTask(false);
        case TaskStatus::Ready: LogPrint(kLogDebug, "CYCLE: STATUS event ignored, cycle in PAUSE state\n"); break;
        default: LogPrint(kLogWarning, "CYCLE: STATUS event ignored, cycle is not in CONFIG or WORK or READY state\n");
    }
}

void WorkCycle::RequestSwitchIn() {
    if (!IsRunning()) return hooks_.startSwitchIn();
    hint_.Apply([&] { record_->flags.Set(TaskFlags::ConfigReady); });
    LogPrint(kLogDebug, "Waiting end of cycle to start SHM update\n");
}

void WorkCycle::ResumeAfterSwitchIn() {
    if (!IsRunning()) return;
    if (Header().cycleState == CycleState::Config) return BeginPause();
    hint_.Apply([&] { record_->status = TaskStatus::Ready; });
    hint_.Arm(firstDelayMs_);
}

void WorkCycle::BeginCycle() {
    SegmentHeader& header = Header();
    if (!IsRunning()) {
        header.cycleState = CycleState::Stop;
        return;
    }
    const bool onGrid = header.cycleState == CycleState::Pause;
    if (!onGrid) header.cycleTimer = SysGetClockCounter();
    header.cycleStamp = SysStartTimer();
    header.cycleDelay = onGrid ? DistanceTo(header.cycleTimer) : 0;

    header.cycleNo = NextCycleNo(header.cycleNo);
    header.lastCycleStart = header.cycleStart;
    header.lastCycleSize = header.currentCycleSize;
    header.lastCycleTime = header.cycleTime;
    header.cycleState = CycleState::Work;
    header.cycleStart = DtGetUtcTime();
    header.currentCycleSize = 0;
    header.cycleTime = 0;
    if (!work_.pointRuntime.empty()) work_.pointRuntime.front().status.Set(kSystemPointMaster);

    hint_.Apply([&] {
        header.taskIndex = 0;
        record_->status = TaskStatus::Work;
        record_->statusCycle = header.cycleNo;
        record_->workTime = 0;
        record_->workStamp = SysStartTimer();
        record_->hintTime = 0;
    });

    if (header.cycleDelay < header.cycleSize) {
        LogPrintf(kLogDebug, "Begin of cycle %d, cycle delay %d ms\n", header.cycleNo, header.cycleDelay);
    } else {
        LogPrintf(kLogWarning, "CYCLE %d: Cycle start DELAYED, delay time %d ms\n", header.cycleNo, header.cycleDelay);
    }
    StepToNextTask();
}

void WorkCycle::StepToNextTask() {
    hint_.Disarm();
    for (;;) {
        const int next = work_.taskRuntime[Header().taskIndex].nextTask;
        if (next < 1 || next >= std::ssize(work_.tasks)) return EndCycle();
        if (GiveTurn(ManagedTask::OfCycle(work_, next)) == Turn::Awaited) return;
    }
}

WorkCycle::Turn WorkCycle::GiveTurn(const ManagedTask& task) {
    hint_.Apply([&] {
        Header().taskIndex = task.index;
        task.runtime.flags.Clear(TaskFlags::Delay);
        task.runtime.hintTime = 0;
    });
    task.runtime.workSentStamp = SysStartTimer();
    if (guard_.HoldsOut(task)) return Turn::Over;

    if (task.IsDownOrStopped()) {
        if (task.runtime.status != TaskStatus::Stop) guard_.HasEnded(task);
        if (task.RaiseError()) {
            LogPrintf(kLogError, "CYCLE %d: Task \"%s\" (ID %d) is %s, skipped\n", Header().cycleNo, task.Name(),
                      task.Id(), task.runtime.status == TaskStatus::Stop ? "STOPPED" : "ERROR or DOWN");
        }
        return Turn::Over;
    }

    ++task.runtime.cycleCount;
    const TaskWaitMode mode = task.record.waitMode;
    if (GetsWork(mode)) return SendWork(task);
    if (mode == TaskWaitMode::None) {
        task.runtime.flags.Clear(TaskFlags::Err);
    } else if (task.RaiseError()) {
        LogPrintf(kLogError, "Unknown mode %d of task \"%s\" (ID %d), task skipped\n", mode, task.Name(), task.Id());
    }
    return Turn::Over;
}

WorkCycle::Turn WorkCycle::SendWork(const ManagedTask& task) {
    const int cycleNo = Header().cycleNo;
    LogPrintf(kLogDebug, "CYCLE %d: Sending WORK event to task \"%s\" (ID %d), mode %s, wait time %d ms\n", cycleNo,
              task.Name(), task.Id(), ModeName(task.record.waitMode), task.record.waitTime);
    if (!task.Signal(TaskEvt::Work)) {
        ReportUnreachable(task);
        return Turn::Over;
    }
    guard_.WorkSent(task);
    if (task.runtime.flags.Has(TaskFlags::Err)) {
        task.runtime.flags.Clear(TaskFlags::Err);
        LogPrintf(kLogRuntime, "CYCLE %d: Task \"%s\" (ID %d) is RESTORED\n", cycleNo, task.Name(), task.Id());
    }
    if (task.record.waitMode == TaskWaitMode::Notify) return Turn::Over;
    hint_.Arm(task.record.waitTime);
    return Turn::Awaited;
}

void WorkCycle::ReportUnreachable(const ManagedTask& task) const {
    const int cycleNo = Header().cycleNo;
    const bool ended = guard_.HasEnded(task);
    const bool first = task.RaiseError();
    if (first) {
        LogFailure(kLogError, "Unable to send WORK event to task \"%s\" (ID %d). Error code %d. %s\n", task.Name(),
                   task.Id());
    } else if (ended) {
        task.runtime.status = TaskStatus::Error;
        LogPrintf(kLogWarning, "CYCLE %d: Task \"%s\" (ID %d) is DOWN, skipped\n", cycleNo, task.Name(), task.Id());
        return;
    }
    LogPrintf(first ? kLogError : kLogDebug, "CYCLE %d: Task \"%s\" (ID %d) in ERROR state, skipped\n", cycleNo,
              task.Name(), task.Id());
}

void WorkCycle::CheckAwaitedTask(bool timedOut) {
    if (!IsRunning() || Header().taskIndex == 0) return;
    const ManagedTask task = ManagedTask::OfCycle(work_, Header().taskIndex);
    if (task.IsReadyInThisCycle()) {
        TaskRuntime& runtime = task.runtime;
        runtime.lagTime = std::abs(runtime.workStamp - runtime.workSentStamp);
        LogPrintf(runtime.flags.Has(TaskFlags::Delay) ? kLogRuntime : kLogDebug,
                  "CYCLE %d: Task \"%s\" (ID %d) is READY, work time %.3f ms, lag %.3f ms\n", Header().cycleNo,
                  task.Name(), task.Id(), runtime.workTime, runtime.lagTime);
        guard_.TurnEnded(task);
        StepToNextTask();
    } else if (timedOut && HandleOverdue(task) == Turn::Over) {
        StepToNextTask();
    }
}

WorkCycle::Turn WorkCycle::HandleOverdue(const ManagedTask& task) {
    const int cycleNo = Header().cycleNo;
    const bool stopped = task.runtime.status == TaskStatus::Stop;
    if (guard_.HasEnded(task)) {
        if (!stopped) {
            task.RaiseError();
            task.runtime.status = TaskStatus::Error;
        }
        LogPrintf(stopped ? kLogDebug : kLogWarning, "CYCLE %d: Task \"%s\" (ID %d) is %s, continuing cycle\n", cycleNo,
                  task.Name(), task.Id(), stopped ? "STOPPED" : "DOWN");
        return Turn::Over;
    }

    int msLeft = 0;
    if (guard_.CheckHang(task, msLeft)) return Turn::Over;  // the cycle goes on without it

    if (!task.runtime.flags.Has(TaskFlags::Delay)) {
        task.runtime.flags.Set(TaskFlags::Delay);
        LogPrintf(kLogRuntime, "CYCLE %d: Task \"%s\" (ID %d) is DELAYED, mode %s, wait time %d ms\n", cycleNo,
                  task.Name(), task.Id(), ModeName(task.record.waitMode), task.record.waitTime);
    }
    if (task.record.waitMode != TaskWaitMode::Hard) return Turn::Over;
    hint_.Arm(std::min(int{task.record.waitTime}, msLeft));
    return Turn::Awaited;
}

void WorkCycle::EndCycle() {
    hooks_.housekeeping();
    if (!record_->flags.Has(TaskFlags::ConfigReady)) return BeginPause();
    hint_.Apply([&] { record_->flags.Clear(TaskFlags::ConfigReady); });
    Header().cycleState = CycleState::Config;
    LogPrint(kLogDebug, "End of cycle, starting SHM update\n");
    hooks_.startSwitchIn();
}

void WorkCycle::BeginPause() {
    SegmentHeader& header = Header();
    hint_.Apply([&] {
        record_->workTime = SysStopTimer(record_->workStamp);
        record_->status = TaskStatus::Ready;
    });
    header.cycleTime = SysStopTimer(header.cycleStamp);
    header.cycleState = CycleState::Pause;

    // Slots that were missed are skipped, not made up for.
    const int slots = DistanceTo(header.cycleTimer) / header.cycleSize + 1;
    header.currentCycleSize = slots * header.cycleSize;
    header.cycleTimer += header.currentCycleSize;
    header.upTime += header.currentCycleSize;
    hint_.ArmForTick(header.cycleTimer);

    if (header.cycleTime > header.cycleSize) {
        work_.diagnostic->runtimeErrors.Set(RuntimeErrors::CycleDelay);
        LogPrintf(kLogWarning, "CYCLE %d: Cycle size is EXCEEDED, cycle time %.3f ms, cycle size %d ms\n",
                  header.cycleNo, header.cycleTime, header.cycleSize);
    } else {
        LogPrintf(kLogDebug, "End of cycle %d, cycle time %.3f ms, pause %d ms\n", header.cycleNo, header.cycleTime,
                  DistanceTo(header.cycleTimer));
    }
}

}  // namespace velmora
