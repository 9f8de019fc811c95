// Puts a loaded configuration into force while no task works: replaces the tables, stops and starts tasks, sends
// CFG, and waits for every cycle task to be READY again. The CYCLE record is CONFIG throughout.
#pragma once

#include "runtime/admin/administrator/diagnostics.h"
#include "runtime/admin/administrator/hint_timer.h"
#include "runtime/admin/administrator/retention.h"
#include "runtime/admin/administrator/task_processes.h"

namespace velmora {

class SwitchIn {
public:
    SwitchIn(const TablePointers& work, const TablePointers& conf, const OwnRecord& cycle, TaskProcesses& processes,
             TaskGuard& guard, HintTimer& hint, Retention& retention, Diagnostics& diagnostics)
        : work_{work},
          conf_{conf},
          cycle_{cycle},
          processes_{processes},
          guard_{guard},
          hint_{hint},
          retention_{retention},
          diagnostics_{diagnostics} {}

    void Start();
    bool InProgress() const { return cycle_->status == TaskStatus::Config; }

    // For each STATUS and TIMER event while it is in progress. True when that has completed it.
    bool CheckReady();

private:
    void AnnounceToTasks() const;
    void CheckAgainSoon();

    const TablePointers& work_;
    const TablePointers& conf_;
    const OwnRecord& cycle_;
    TaskProcesses& processes_;
    TaskGuard& guard_;
    HintTimer& hint_;
    Retention& retention_;
    Diagnostics& diagnostics_;
};

}  // namespace velmora
