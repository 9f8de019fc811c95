// Watches the process of every task that the administrator has started, and brings back one that ends or hangs
// without being told to: it is journalled, its points are given up, it is ended if it still lives, and it is started
// again with the command line it was started with. Restarts that fail (the task ends or hangs again before its first
// good turn) wait longer each time, and too many of them in a while leave the task stopped and FAILED until the next
// switch-in starts it. With -r no task is ended or started again: a dead one stays dead, a hung one is left alone,
// and the cycle goes on without either. Everything here runs on the main thread.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "core/points/point_io.h"
#include "core/shm/cycle_limits.h"
#include "runtime/admin/administrator/managed_task.h"
#include "runtime/admin/administrator/own_record.h"
#include "runtime/admin/administrator/settings.h"
#include "runtime/admin/common/task_command.h"

namespace velmora {

struct RestartPolicy {
    using Duration = std::chrono::steady_clock::duration;

    Duration firstDelay = std::chrono::seconds{1};  // before the first restart of a task that had worked
    Duration longestDelay = std::chrono::seconds{60};
    int failedRestarts = 5;  // within the window, and the task is left stopped
    Duration window = std::chrono::minutes{10};
    Duration startLimit = std::chrono::seconds{15};  // for a restarted task to report READY
};

class TaskGuard {
public:
    TaskGuard(const AdminSettings& settings, RootEntry& root, const TablePointers& work, const OwnRecord& cycle,
              RestartPolicy policy = {});

    bool Restarts() const { return restarts_; }

    // A task that the administrator has started, whether it has reported or not. It starts with a clean slate.
    void Adopt(const ManagedTask& task, Process process, const TaskCommand& command);
    // The administrator is about to stop the task. A process that was being started again is handed over.
    Process Forget(const ManagedTask& task);
    // The process of a restart that has not yet reported, for a start that must wait for it.
    const Process* StartingProcess(const ManagedTask& task);

    // For the main loop: Serve when one of the descriptors is readable, or at the deadline.
    void AddWaitItems(std::vector<WaitItem>& items) const;
    Deadline NextDue() const;
    void Serve();
    // After each wait: whether it has shown that none of the processes has ended. The first turn given after such a
    // wait takes that for its own look at the task's process; any other turn looks for itself.
    void NoteWait(bool noneEnded) { noneEndedAtWait_ = noneEnded; }

    // For the work cycle. At its turn: true when the task gets none, because it is down, hung, being ended or
    // waiting to be started again.
    bool HoldsOut(const ManagedTask& task);
    void WorkSent(const ManagedTask& task);
    void TurnEnded(const ManagedTask& task);
    // The turn is overdue and the process lives: true when the cycle goes on without the task, which that has made
    // late or hung; else the ms left until it is late.
    bool CheckHang(const ManagedTask& task, int& msLeft);
    // During a switch-in that began at `configStamp` (SysStartTimer): true when the task has not reported READY to
    // CFG within the hang time, which has then made it hung.
    bool IsConfigHung(const ManagedTask& task, double configStamp);
    // Down, hung, being ended or waiting for its restart: a switch-in does not wait for it.
    bool IsOut(const ManagedTask& task);
    // True when the task's process has ended, which has then been dealt with.
    bool HasEnded(const ManagedTask& task);

    // After each switch-in: the cycle size and the node's options may have changed.
    void Configure();
    int HangTime() const { return hangTimeMs_; }
    int LateTime() const { return lateTimeMs_; }

private:
    using Clock = std::chrono::steady_clock;

    enum class State {
        Idle,      // not started by us, or forgotten
        Starting,  // started again, not yet READY
        Running,
        Hung,     // with -r: left alone until it ends its turn
        Ending,   // asked to end, and killed at the deadline
        Waiting,  // to be started again at the deadline
        Failed,   // left stopped
        Left,     // with -r: dead and left so
    };

    struct Guarded {
        std::optional<ManagedTask> task;
        Process process;       // only through Hold
        bool watched = false;  // its end shows in endings_
        int processId = 0;
        TaskCommand command;
        State state = State::Idle;
        Clock::time_point due = Clock::time_point::max();
        double workSentAt = 0;                 // of the turn it has not ended, 0 when none
        bool late = false;                     // in that turn: its points are marked and the cycle goes on without it
        std::vector<ReleasedPoint> lateMarks;  // what that marked
        bool proven = false;                   // has had its good turn since its start
        bool awaitingBack = false;             // was found down, and has not had its good turn since
        bool wasHung = false;
        int failedInRow = 0;
        std::deque<Clock::time_point> failures;  // of restarts, within the window
    };

    // The second record of a program that serves two has no process of its own: its turns are watched here, and
    // what it does not end is held against the process of the first.
    struct SecondTurn {
        int processId = 0;
        double workSentAt = 0;  // 0 when none is pending
        bool late = false;
        std::vector<ReleasedPoint> lateMarks;
    };

    Guarded* Find(const ManagedTask& task);
    Guarded* PrimaryOf(const ManagedTask& task);
    SecondTurn& SecondTurnOf(const ManagedTask& task);
    bool HoldsOutSecond(const ManagedTask& task, Guarded& primary);
    bool CheckSecondTurn(const ManagedTask& task, Guarded& primary, SecondTurn& turn, int& msLeft);
    bool SwitchInRuns() const;
    bool HasTurns(const ManagedTask& task) const;
    int TurnLimit(const ManagedTask& task) const;
    int LateLimit(const ManagedTask& task) const;
    bool CheckLate(Guarded& guarded, double waited);
    void MarkLate(const ManagedTask& task, int processId, int limit, std::vector<ReleasedPoint>& marks) const;
    void EndLateTurn(bool& late, std::vector<ReleasedPoint>& marks, int processId) const;
    bool Answered(const Guarded& guarded) const;
    void CheckReported(Guarded& guarded);
    void Proven(Guarded& guarded);

    Process Hold(Guarded& guarded, Process process);
    void OnEnded(Guarded& guarded);
    void OnHung(Guarded& guarded, std::string_view why);
    void MarkDown(Guarded& guarded);
    void MarkPoints(const ManagedTask& task) const;
    void Schedule(Guarded& guarded);
    void Fail(Guarded& guarded);
    void Restart(Guarded& guarded);
    void Watch(Guarded& guarded);
    void Kill(Guarded& guarded);
    void ShowFailures();

    template <typename Visit>
    void ForEach(Visit&& visit);
    template <typename Visit>
    void ForEach(Visit&& visit) const;

    const bool restarts_;
    const Clock::duration killDelay_;
    const RestartPolicy policy_;
    RootEntry& root_;
    const TablePointers& work_;
    const OwnRecord& cycle_;
    int hangTimeMs_ = DefaultHangTime(500);
    int lateTimeMs_ = DefaultLateTime(500);
    ReadinessSet endings_;  // of the processes held, for the main loop's one wait
    std::array<Guarded, kRootTaskRecords> system_;
    std::vector<Guarded> cycleTasks_;
    std::vector<SecondTurn> secondTurns_;  // by record of the work segment
    bool noneEndedAtWait_ = false;
};

}  // namespace velmora
