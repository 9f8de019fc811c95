#include "runtime/admin/administrator/managed_task.h"

#include <atomic>

#include "core/system/processes.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {

ManagedTask ManagedTask::OfCycle(const TablePointers& work, int index) {
    return {work.taskRuntime, index, work.tasks[index], work.taskRuntime[index]};
}

ManagedTask ManagedTask::OfSystem(RootEntry& root, int slot) {
    return {root.taskRuntime, slot, root.tasks[slot], root.taskRuntime[slot]};
}

bool ManagedTask::ProcessRuns() const {
    // The ID of a task that died long ago may be a stranger's by now, but only the task itself holds its event.
    // The needless wake-up is harmless: the task finds no event counted.
    return SysCheckPid(runtime.processId) != 0 && IpcSetEvent(runtime.event) == 0;
}

void ManagedTask::Terminate(const Process& process) const {
    if (process.Kill()) {
        LogPrintf(kLogWarning, "Task \"%s\" (ID %d) was terminated\n", Name(), Id());
    } else {
        SetErrorFromErrno();
        LogFailure(kLogError, "Unable to terminate task \"%s\" (ID %d). Error code %d. %s\n", Name(), Id());
    }
}

bool ManagedTask::IsDownOrStopped() const {
    return runtime.processId == kNoProcess || runtime.status == TaskStatus::Error || runtime.status == TaskStatus::Stop;
}

bool ManagedTask::IsReadyInThisCycle() const {
    if (runtime.statusCycle != table.front().statusCycle) return false;
    // The task writes the status first and the number second, so they are read the other way round.
    std::atomic_thread_fence(std::memory_order_acquire);
    return runtime.status == TaskStatus::Ready;
}

bool ManagedTask::RaiseError() const {
    if (runtime.flags.Has(TaskFlags::Err)) return false;
    runtime.flags.Set(TaskFlags::Err);
    return true;
}

void ManagedTask::Vacate(TaskStatus status) const {
    runtime.processId = kNoProcess;
    runtime.threadId = kNoProcess;
    runtime.status = status;
    runtime.flags = {};
}

std::vector<ManagedTask> CycleChain(const TablePointers& work) {
    std::vector<ManagedTask> chain;
    const int capacity = static_cast<int>(work.taskRuntime.size());
    int index = capacity > 0 ? work.taskRuntime.front().nextTask : 0;
    while (index > 0 && index < capacity && std::ssize(chain) < capacity) {
        chain.push_back(ManagedTask::OfCycle(work, index));
        index = chain.back().runtime.nextTask;
    }
    return chain;
}

std::vector<ManagedTask> SystemTasks(RootEntry& root) {
    std::vector<ManagedTask> tasks;
    for (int slot = 1; slot < kRootTaskRecords; ++slot) {
        if (root.tasks[slot].taskId != 0) tasks.push_back(ManagedTask::OfSystem(root, slot));
    }
    return tasks;
}

}  // namespace velmora
