// One task as the administrator sees it: its two records in the root entry or in the work segment.
// The task writes its status while the administrator looks, so a ManagedTask is a view and never a copy.
#pragma once

#include <vector>

#include "platform/os/process.h"

#include "core/shm/segment.h"
#include "core/shm/task_signals.h"

namespace velmora {

struct ManagedTask {
    static ManagedTask OfCycle(const TablePointers& work, int index);
    static ManagedTask OfSystem(RootEntry& root, int slot);

    std::string_view Name() const { return record.taskName; }
    int Id() const { return record.taskId; }

    // False when the task's process is gone.
    bool Signal(TaskEvt event) const { return ShmSendTaskSignal(table, index, event) >= 0; }

    bool ProcessRuns() const;
    bool IsDownOrStopped() const;

    // It has reported READY since record 0 of its table announced the current cycle number.
    bool IsReadyInThisCycle() const;

    // Sets ERR. True the first time, which is when the reason is worth a message.
    bool RaiseError() const;

    // Kills the task's process, which has not heeded its STOP, and journals that.
    void Terminate(const Process& process) const;

    // Leaves the record without a process and without flags.
    void Vacate(TaskStatus status) const;

    TaskTable table;
    int index;
    TaskRecord& record;
    TaskRuntime& runtime;
};

// The cycle tasks in the order of their turns.
std::vector<ManagedTask> CycleChain(const TablePointers& work);

// The occupied slots of the root task table, in ascending order.
std::vector<ManagedTask> SystemTasks(RootEntry& root);

}  // namespace velmora
