// The work cycle: gives each task of the chain its turn, waits for it as its mode says, and pauses until the next
// slot of the grid. It never blocks: the main loop feeds it the events of the CYCLE record.
#pragma once

#include <functional>

#include "runtime/admin/administrator/hint_timer.h"
#include "runtime/admin/administrator/managed_task.h"
#include "runtime/admin/administrator/task_guard.h"

namespace velmora {

constexpr int kDefaultCycleSize = 500;  // ms

class WorkCycle {
public:
    // Both run after the last turn of a cycle.
    struct Hooks {
        std::function<void()> housekeeping;
        std::function<void()> startSwitchIn;  // only after RequestSwitchIn
    };

    WorkCycle(const TablePointers& work, const OwnRecord& record, HintTimer& hint, TaskGuard& guard, int firstDelayMs,
              Hooks hooks)
        : work_{work},
          record_{record},
          hint_{hint},
          guard_{guard},
          firstDelayMs_{firstDelayMs},
          hooks_{std::move(hooks)} {}

    bool IsRunning() const { return record_->flags.Has(TaskFlags::Cycle); }
    void Start();
    void Stop();

    // The events of the CYCLE record outside a switch-in.
    void OnTimer();
    void OnStatus();

    // At once when the cycle is stopped, otherwise at the end of the current cycle.
    void RequestSwitchIn();
    void ResumeAfterSwitchIn();

private:
    enum class Turn { Over, Awaited };

    SegmentHeader& Header() const { return *work_.header; }

    void BeginCycle();
    void StepToNextTask();
    Turn GiveTurn(const ManagedTask& task);
    Turn SendWork(const ManagedTask& task);
    void ReportUnreachable(const ManagedTask& task) const;
    void CheckAwaitedTask(bool timedOut);
    Turn HandleOverdue(const ManagedTask& task);
    void EndCycle();
    void BeginPause();

    const TablePointers& work_;
    const OwnRecord& record_;
    HintTimer& hint_;
    TaskGuard& guard_;
    int firstDelayMs_;
    Hooks hooks_;
};

}  // namespace velmora
