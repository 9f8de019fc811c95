// Starts tasks and waits until each reports READY; asks them to stop and kills those that will not.
// All of it runs on the main thread, one task at a time, while the main loop stands still.
#pragma once

#include <chrono>

#include "runtime/admin/administrator/managed_task.h"
#include "runtime/admin/administrator/own_record.h"
#include "runtime/admin/administrator/settings.h"
#include "runtime/admin/administrator/task_guard.h"
#include "runtime/admin/common/task_command.h"

namespace velmora {

class TaskProcesses {
public:
    // Every process started is handed to the guard.
    TaskProcesses(const AdminSettings& settings, RootEntry& root, const OwnRecord& main, const OwnRecord& cycle,
                  StopRequest& stop, TaskGuard& guard);

    void StartSystemTasks();
    void StopSystemTasks();
    // Starts again every system task whose process has gone since start-up; the switch-in calls it.
    void RestartSystemTasks();

    // Starts every task of the chain that does not run, which brings back those that have died.
    void StartCycleTasks(const TablePointers& work);
    void StopCycleTasks(const TablePointers& work);

    // Stops the tasks that the loaded configuration no longer has.
    void StopUnusedTasks(const TablePointers& work, const TablePointers& conf);

private:
    // `keeper` is record 0 of the task's table, which hears of its status. `level` is that of the announcement.
    void Start(const ManagedTask& task, const OwnRecord& keeper, int level);
    bool Run(const ManagedTask& task, const TaskCommand& command, const OwnRecord& keeper);
    void AwaitRestart(const ManagedTask& task, const Process& process, const OwnRecord& keeper);
    bool AwaitFirstReport(const ManagedTask& task, const Process& process, const OwnRecord& keeper);
    void AbandonStart(const ManagedTask& task, const Process& process);
    void Stop(const ManagedTask& task, const OwnRecord& keeper, int level);
    bool AwaitStop(const ManagedTask& task, const Process& process, const OwnRecord& keeper);

    CommandMacros macros_;
    std::chrono::seconds killDelay_;
    RootEntry& root_;
    const OwnRecord& main_;
    const OwnRecord& cycle_;
    StopRequest& stop_;
    TaskGuard& guard_;
};

}  // namespace velmora
