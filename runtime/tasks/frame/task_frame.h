// The life of every runtime task: options, single instance, journal, registration, the event loop, reload and stop.
// A program is a TaskProfile, a Task and `return RunTask<MyTask>(profile, argc, argv);` (docs/guides/write-a-task.md).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/shm/segment.h"
#include "core/shm/standstill_watch.h"
#include "core/shm/task_signals.h"
#include "runtime/tasks/frame/task.h"
#include "runtime/tasks/frame/task_arguments.h"

namespace velmora {

class TaskFrame {
public:
    using TaskFactory = std::function<std::unique_ptr<Task>()>;

    // The log and the single-instance guard last as long as the frame. The profile must too.
    explicit TaskFrame(const TaskProfile& profile);
    TaskFrame(const TaskFrame&) = delete;
    TaskFrame& operator=(const TaskFrame&) = delete;
    ~TaskFrame();

    // Returns the program's exit code.
    int Run(int argc, const char* const* argv, const TaskFactory& makeTask);

    // For the task, from its constructor on.
    const TaskProfile& Profile() const { return profile_; }
    int AdmId() const { return arguments_.admId; }
    const TablePointers& Tables() const { return shm_; }

    // The entry's record in the task list, with its options, from Task::Registered() on.
    const TaskRecord& Record(int entry = kInputEntry) const;

    // False once the administrator has found the task late, hung or down, or has told it to stop, and while the cycle
    // stands still (CycleIsMoving): what the task's own threads hold is then renewed no longer. Any thread may ask,
    // from Task::Registered() on.
    bool IsInGoodStanding(int entry = kInputEntry) const;

    // The administrator's cycle number in the segment's header, as its process writes it.
    std::int32_t CycleNo() const;

    // False once the administrator's cycle has stood still for longer than a healthy one can (a long turn, a switch-in)
    // and until a whole cycle has run after it: the administrator is held, or the whole node, and nothing that the
    // cycle drives renews what the task holds. Any thread may ask, from Task::Registered() on; once one has, the loop
    // looks too, at least every half second, and journals when the cycle stops and goes on. True while the cycle has
    // not begun, held back by the administrator's start delay, or is stopped: it is then timed anew once it runs.
    bool CycleIsMoving() const;

    // Calls `serve` in every pass in which `fd` is readable, after the task events. It should do a bounded piece of
    // work and leave the descriptor readable if more is left. Call it before the loop starts.
    void Watch(int fd, std::function<void()> serve);

private:
    struct Registration {
        int index = 0;
        IpcEventRecord event{};
    };

    struct Watched {
        int fd = kNoDescriptor;
        std::function<void()> serve;
    };

    enum class Next { Continue, Stop };

    bool JoinRuntime();
    LogTextCallback StartReport() const;
    bool Start(const TaskFactory& makeTask);
    bool Attach();
    bool Register(int taskId);
    void Release();

    void Loop();
    Next ServeEntries(Deadline& nextAdministratorCheck);
    void ServeWatched();
    Next HandleEvents(int entry);
    int Receive(int entry, TaskEvt event, std::string_view name);
    void AdoptLogLevel(int entry);
    void PublishLogLevel();
    void Dump();
    void Configure();
    void SetStandstillLimit();
    void WatchCycle();

    std::span<const TaskRecord> TaskList() const;
    TaskTable Runtimes() const;
    bool AdministratorConfigures() const;
    void SetStatus(int entry, TaskStatus status);
    const FrameMessages& Messages() const { return *profile_.wording.messages; }
    int EntryCount() const { return static_cast<int>(registrations_.size()); }

    const TaskProfile& profile_;
    TaskArguments arguments_;
    ShmHandle shm_;
    std::vector<Registration> registrations_;  // by entry
    std::vector<Watched> watched_;
    std::unique_ptr<Task> task_;
    bool configured_ = false;  // the tables held are those of the last switch-in but for its word
    mutable StandstillWatch standstill_;
    mutable std::atomic<bool> cycleAsked_ = false;
};

// Runs `TaskType{frame, settings...}`. The settings are passed on by reference, after the options have been applied.
template <class TaskType, class... Settings>
int RunTask(const TaskProfile& profile, int argc, const char* const* argv, Settings&... settings) {
    TaskFrame frame{profile};
    return frame.Run(argc, argv, [&] { return std::make_unique<TaskType>(frame, settings...); });
}

}  // namespace velmora
