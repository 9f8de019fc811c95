#include "runtime/admin/administrator/task_processes.h"

#include <ranges>

#include "core/install/task_kinds.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kExitPatience{250};

bool HasReported(const ManagedTask& task) {
    return task.runtime.status == TaskStatus::Ready || task.runtime.status == TaskStatus::Stop;
}

}  // namespace

TaskProcesses::TaskProcesses(const AdminSettings& settings, RootEntry& root, const OwnRecord& main,
                             const OwnRecord& cycle, StopRequest& stop, TaskGuard& guard)
    : macros_{.projectServers = settings.projectServers.Str(),
              .projectGuid = settings.projectGuid.Str(),
              .projectName = settings.projectName.Str(),
              .nodeId = std::to_string(settings.nodeId),
              .nodeName = settings.nodeName.Str(),
              .admId = int{root.admId}},
      killDelay_{settings.KillDelay()},
      root_{root},
      main_{main},
      cycle_{cycle},
      stop_{stop},
      guard_{guard} {}

void TaskProcesses::StartSystemTasks() {
    LogPrint(kLogRuntime, "Starting system tasks\n");
    for (int slot = 1; slot < kRootTaskRecords && !stop_.Seen(); ++slot) {
        const int kind = VelGetRootTask(slot);
        if (kind == 0) continue;
        root_.tasks[slot] = {.taskNo = slot, .taskId = kind, .taskName = VelGetTaskName(kind)};
        Start(ManagedTask::OfSystem(root_, slot), main_, kLogDebug);
    }
}

// A system task is started only once at start-up otherwise, and without the journal task nothing copies the node's
// journal to its file until the runtime starts again.
void TaskProcesses::RestartSystemTasks() {
    for (const ManagedTask& task : SystemTasks(root_)) {
        if (stop_.Seen()) return;
        Start(task, main_, kLogInfo);
    }
}

void TaskProcesses::StopSystemTasks() {
    LogPrint(kLogRuntime, "Stopping system tasks\n");
    const std::vector<ManagedTask> tasks = SystemTasks(root_);
    for (const ManagedTask& task : std::views::reverse(tasks)) Stop(task, main_, kLogDebug);
}

void TaskProcesses::StartCycleTasks(const TablePointers& work) {
    LogPrint(kLogRuntime, "Starting new cycle tasks\n");
    ApplyTaskOverrides();
    for (const ManagedTask& task : CycleChain(work)) {
        if (stop_.Seen()) {
            LogPrint(kLogInfo, "Starting cycle tasks discontinued due to the system STOP\n");
            return;
        }
        Start(task, cycle_, kLogInfo);
    }
}

void TaskProcesses::StopCycleTasks(const TablePointers& work) {
    LogPrint(kLogRuntime, "Stopping cycle tasks\n");
    for (const ManagedTask& task : CycleChain(work)) Stop(task, cycle_, kLogDebug);
}

void TaskProcesses::StopUnusedTasks(const TablePointers& work, const TablePointers& conf) {
    LogPrint(kLogRuntime, "Stopping unused cycle tasks\n");
    for (const ManagedTask& task : CycleChain(work)) {
        const TaskRecord& loaded = conf.tasks[task.index];
        if (loaded.taskNo != 0 && loaded.taskId == task.Id()) continue;
        Stop(task, cycle_, kLogInfo);
        task.Vacate(TaskStatus::Stop);
    }
}

void TaskProcesses::Start(const ManagedTask& task, const OwnRecord& keeper, int level) {
    const TaskCommand command = ExpandCommand(VelGetTaskCmd(task.Id()), macros_);
    if (const Process* restarted = guard_.StartingProcess(task)) return AwaitRestart(task, *restarted, keeper);
    if (task.ProcessRuns()) {
        // The second record of a program that serves two has come to life without a start of its own.
        if (task.runtime.runCommand.Empty()) task.runtime.runCommand = command.text;
        return;
    }

    task.runtime.runCommand = command.text;
    if (command.words.empty()) {
        LogPrintf(kLogError, "Task \"%s\" (ID %d) is UNKNOWN, ignored\n", task.Name(), task.Id());
        task.runtime.status = TaskStatus::Error;
        task.runtime.flags = TaskFlags::Err;
        return;
    }
    LogPrintf(level, "Starting task \"%s\" (ID %d), command line \"%s\"\n", task.Name(), task.Id(), command.text);
    task.runtime.flags.Clear(TaskFlags::Err | TaskFlags::Delay | TaskFlags::Failed);
    task.runtime.status = TaskStatus::Start;
    if (!Run(task, command, keeper)) task.Vacate(TaskStatus::Error);
}

// A task that the guard is starting again is waited for as any other, so that it hears what follows its start.
void TaskProcesses::AwaitRestart(const ManagedTask& task, const Process& process, const OwnRecord& keeper) {
    AwaitFirstReport(task, process, keeper);
    keeper.RestoreWakeUp();
    main_.RestoreWakeUp();
}

// False when there is no process, or when the administrator was told to stop meanwhile.
bool TaskProcesses::Run(const ManagedTask& task, const TaskCommand& command, const OwnRecord& keeper) {
    Process process = RunCommand(command);
    if (!process) return LogFailure(kLogError, "Unable to run \"%s\". Error code %d. %s.\n", command.text);

    const bool reported = AwaitFirstReport(task, process, keeper);
    keeper.RestoreWakeUp();
    main_.RestoreWakeUp();
    if (!reported && stop_.Seen()) {
        AbandonStart(task, process);
        return false;
    }
    if (!reported) {
        LogPrintf(kLogWarning, "Unable to run \"%s\". Process terminated unexpectedly after startup\n", command.text);
    }
    guard_.Adopt(task, std::move(process), command);
    return true;
}

bool TaskProcesses::AwaitFirstReport(const ManagedTask& task, const Process& process, const OwnRecord& keeper) {
    while (process.IsRunning() && !stop_.Check() && !HasReported(task)) {
        WaitAny({process.Fd(), keeper.Fd(), main_.Fd(), stop_.SignalFd()}, kForever);
        keeper.TakeWakeUp();
        main_.TakeWakeUp();
    }
    return HasReported(task);
}

// The task may not have registered yet, and then only a signal reaches it.
void TaskProcesses::AbandonStart(const ManagedTask& task, const Process& process) {
    task.Signal(TaskEvt::Stop);
    process.RequestStop();
    if (process.WaitForEnd(killDelay_)) return;
    task.Terminate(process);
    process.WaitForEnd(kExitPatience);
}

void TaskProcesses::Stop(const ManagedTask& task, const OwnRecord& keeper, int level) {
    const Process unnamed = guard_.Forget(task);
    task.runtime.flags.Set(TaskFlags::Del);
    if (!task.ProcessRuns()) {
        // A task that was being started again and has not registered yet.
        if (unnamed.IsRunning()) AbandonStart(task, unnamed);
        return;
    }
    LogPrintf(level, "Stopping task \"%s\" (ID %d)\n", task.Name(), task.Id());
    const Process process = Process::Open(task.runtime.processId);
    if (!process) {
        SetErrorFromErrno();
        LogFailure(kLogDebug, "Unable to open task \"%s\" (ID %d). Error code %d. %s\n", task.Name(), task.Id());
        return;
    }

    if (!task.Signal(TaskEvt::Stop)) {
        LogFailure(kLogError, "Unable to send STOP event to task \"%s\" (ID %d). Error code %d. %s\n", task.Name(),
                   task.Id());
        task.Terminate(process);
    } else if (!AwaitStop(task, process, keeper)) {
        task.Terminate(process);
    }
    keeper.RestoreWakeUp();
    process.WaitForEnd(kExitPatience);
}

bool TaskProcesses::AwaitStop(const ManagedTask& task, const Process& process, const OwnRecord& keeper) {
    const Deadline deadline{killDelay_};
    while (process.IsRunning() && task.runtime.status != TaskStatus::Stop) {
        if (deadline.Passed()) return false;
        WaitAny({process.Fd(), keeper.Fd()}, deadline);
        keeper.TakeWakeUp();
    }
    return true;
}

}  // namespace velmora
