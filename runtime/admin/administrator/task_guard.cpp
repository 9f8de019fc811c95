#include "runtime/admin/administrator/task_guard.h"

#include <cmath>
#include <csignal>
#include <cstring>

#include "core/system/processes.h"
#include "runtime/admin/administrator/lost_task.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

std::string HowItEnded(const Process& process) {
    const std::optional<int> code = process.ExitCode();
    if (!code) return "exit code unknown";
    if (*code <= kSignalExitBase) return StrPrintf("exit code %d", *code);
    const int signal = *code - kSignalExitBase;
    const char* const name = sigabbrev_np(signal);
    return name != nullptr ? StrPrintf("signal %d (SIG%s)", signal, name) : StrPrintf("signal %d", signal);
}

long long Milliseconds(std::chrono::steady_clock::duration span) {
    return duration_cast<milliseconds>(span).count();
}

}  // namespace

TaskGuard::TaskGuard(const AdminSettings& settings, RootEntry& root, const TablePointers& work, const OwnRecord& cycle,
                     RestartPolicy policy)
    : restarts_{settings.guard},
      killDelay_{settings.KillDelay()},
      policy_{policy},
      root_{root},
      work_{work},
      cycle_{cycle} {}

void TaskGuard::Adopt(const ManagedTask& task, Process process, const TaskCommand& command) {
    Guarded* const guarded = Find(task);
    guarded->task.emplace(task);
    Hold(*guarded, std::move(process));
    guarded->processId = guarded->process.Id();
    guarded->command = command;
    guarded->state = State::Running;
    guarded->due = Clock::time_point::max();
    guarded->workSentAt = 0;
    guarded->late = false;
    guarded->lateMarks.clear();
    guarded->proven = false;
    guarded->awaitingBack = false;
    guarded->wasHung = false;
    guarded->failedInRow = 0;
    guarded->failures.clear();
    // The start waited for its READY, which is all that a task without turns can show.
    if (!HasTurns(task) && task.runtime.status == TaskStatus::Ready) guarded->proven = true;
    task.runtime.flags.Clear(TaskFlags::Failed);
    ShowFailures();
}

Process TaskGuard::Forget(const ManagedTask& task) {
    Guarded* const guarded = Find(task);
    if (guarded == nullptr || guarded->state == State::Idle) return {};
    Process held = Hold(*guarded, {});
    Process unnamed;
    if (guarded->state == State::Starting) unnamed = std::move(held);
    guarded->state = State::Idle;
    guarded->due = Clock::time_point::max();
    guarded->failures.clear();
    task.runtime.flags.Clear(TaskFlags::Failed);
    ShowFailures();
    return unnamed;
}

const Process* TaskGuard::StartingProcess(const ManagedTask& task) {
    Guarded* const guarded = Find(task);
    return guarded != nullptr && guarded->state == State::Starting ? &guarded->process : nullptr;
}

// A process that the set could not take is waited for by itself.
void TaskGuard::AddWaitItems(std::vector<WaitItem>& items) const {
    items.emplace_back(endings_.Fd());
    ForEach([&](const Guarded& guarded) {
        if (guarded.process && !guarded.watched) items.emplace_back(guarded.process.Fd());
    });
}

Deadline TaskGuard::NextDue() const {
    Clock::time_point next = Clock::time_point::max();
    const bool deferred = SwitchInRuns();
    ForEach([&](const Guarded& guarded) {
        if (guarded.state == State::Waiting && deferred) return;
        next = std::min(next, guarded.due);
    });
    return Deadline{next};
}

void TaskGuard::Serve() {
    const Clock::time_point now = Clock::now();
    ForEach([&](Guarded& guarded) {
        switch (guarded.state) {
            case State::Starting:
            case State::Running:
            case State::Hung:
            case State::Ending:
                if (!guarded.process.IsRunning()) return OnEnded(guarded);
                if (guarded.state == State::Starting) CheckReported(guarded);
                if (guarded.state == State::Starting && now >= guarded.due) {
                    return OnHung(guarded,
                                  StrPrintf("no READY %lld ms after its start", Milliseconds(policy_.startLimit)));
                }
                if (guarded.state == State::Ending && now >= guarded.due) Kill(guarded);
                return;
            case State::Waiting:
                if (now >= guarded.due && !SwitchInRuns()) Restart(guarded);
                return;
            default: return;
        }
    });
}

bool TaskGuard::HoldsOut(const ManagedTask& task) {
    const bool noneEnded = std::exchange(noneEndedAtWait_, false);
    if (Guarded* const primary = PrimaryOf(task)) return HoldsOutSecond(task, *primary);
    Guarded* const guarded = Find(task);
    if (guarded == nullptr) return false;
    switch (guarded->state) {
        case State::Idle: return false;
        case State::Starting:
        case State::Running:
        case State::Hung:
            if (!noneEnded && !guarded->process.IsRunning()) {
                OnEnded(*guarded);
                return true;
            }
            break;
        default: return true;
    }

    if (guarded->state == State::Starting) {
        CheckReported(*guarded);
        return guarded->state == State::Starting;
    }
    if (guarded->workSentAt == 0 && guarded->state == State::Hung) {
        // It hung in a switch-in, and is back when it has reported READY.
        if (task.runtime.status != TaskStatus::Ready) return true;
        guarded->state = State::Running;
        LogPrintf(kLogRuntime, "Task \"%s\" (ID %d) is READY after it hung\n", task.Name(), task.Id());
        Proven(*guarded);
        return false;
    }
    if (guarded->workSentAt == 0) return false;
    if (Answered(*guarded)) {
        if (guarded->state == State::Hung) {
            guarded->state = State::Running;
            LogPrintf(kLogRuntime, "Task \"%s\" (ID %d) has ended its turn after it hung\n", task.Name(), task.Id());
        } else if (guarded->late) {
            LogPrintf(kLogRuntime, "Task \"%s\" (ID %d) has ended its turn late\n", task.Name(), task.Id());
        }
        TurnEnded(task);
        return false;
    }
    if (guarded->state == State::Hung) return true;
    const int limit = TurnLimit(task);
    const double waited = SysStopTimer(guarded->workSentAt);
    if (waited < limit) return CheckLate(*guarded, waited);  // a late one does not get a turn before it ends its last
    OnHung(*guarded, StrPrintf("no end of its turn in %d ms", limit));
    return true;
}

void TaskGuard::WorkSent(const ManagedTask& task) {
    if (!HasTurns(task)) return;
    if (PrimaryOf(task) != nullptr) {
        SecondTurnOf(task) = {.processId = task.runtime.processId, .workSentAt = task.runtime.workSentStamp};
        return;
    }
    Guarded* const guarded = Find(task);
    if (guarded == nullptr || guarded->state != State::Running || guarded->workSentAt != 0) return;
    guarded->workSentAt = task.runtime.workSentStamp;
}

void TaskGuard::TurnEnded(const ManagedTask& task) {
    if (PrimaryOf(task) != nullptr) {
        SecondTurn& turn = SecondTurnOf(task);
        EndLateTurn(turn.late, turn.lateMarks, turn.processId);
        turn = {};
        return;
    }
    Guarded* const guarded = Find(task);
    if (guarded == nullptr || guarded->state != State::Running) return;
    guarded->workSentAt = 0;
    EndLateTurn(guarded->late, guarded->lateMarks, guarded->processId);
    Proven(*guarded);
}

bool TaskGuard::CheckHang(const ManagedTask& task, int& msLeft) {
    const int limit = TurnLimit(task);
    msLeft = limit;
    if (Guarded* const primary = PrimaryOf(task)) return CheckSecondTurn(task, *primary, SecondTurnOf(task), msLeft);
    Guarded* const guarded = Find(task);
    if (guarded == nullptr || guarded->state != State::Running || guarded->workSentAt == 0) return false;
    const double waited = SysStopTimer(guarded->workSentAt);
    if (waited >= limit) {
        OnHung(*guarded, StrPrintf("no end of its turn in %d ms", limit));
        return true;
    }
    if (CheckLate(*guarded, waited)) return true;
    msLeft = std::max(1, static_cast<int>(std::ceil(LateLimit(task) - waited)));
    return false;
}

// Only what the task keeps itself is marked: the points that the tasks after it keep are renewed as the cycle goes on.
bool TaskGuard::CheckLate(Guarded& guarded, double waited) {
    const ManagedTask& task = *guarded.task;
    if (guarded.late) {
        task.runtime.flags.Set(TaskFlags::Delay);  // every cycle, which clears it at the task's turn
        return true;
    }
    const int limit = LateLimit(task);
    if (waited < limit) return false;
    guarded.late = true;
    MarkLate(task, guarded.processId, limit, guarded.lateMarks);
    return true;
}

void TaskGuard::MarkLate(const ManagedTask& task, int processId, int limit, std::vector<ReleasedPoint>& marks) const {
    LogPrintf(kLogWarning,
              "Task \"%s\" (ID %d), process %d, is LATE: no end of its turn in %d ms, the cycle goes on without it\n",
              task.Name(), task.Id(), processId, limit);
    marks.clear();
    if (work_.header != nullptr) MarkPointsOfLostTask(work_, task, TaskLoss::Late, &marks);
    // Readers of what it writes, such as the queues of the queue manager, take it for down until its next turn.
    task.runtime.flags.Set(TaskFlags::Err);
}

// Its process ended the turn, so it is alive and at work again.
void TaskGuard::EndLateTurn(bool& late, std::vector<ReleasedPoint>& marks, int processId) const {
    if (std::exchange(late, false) && work_.header != nullptr) LateTaskIsBack(work_, processId, marks);
    marks.clear();
}

bool TaskGuard::IsConfigHung(const ManagedTask& task, double configStamp) {
    Guarded* const guarded = Find(task);
    if (guarded == nullptr || guarded->state != State::Running) return false;
    if (SysStopTimer(configStamp) < hangTimeMs_) return false;
    OnHung(*guarded, StrPrintf("no READY to CFG in %d ms", hangTimeMs_));
    return true;
}

bool TaskGuard::IsOut(const ManagedTask& task) {
    const Guarded* const guarded = Find(task);
    return guarded != nullptr && guarded->state != State::Idle && guarded->state != State::Starting &&
           guarded->state != State::Running;
}

bool TaskGuard::HasEnded(const ManagedTask& task) {
    Guarded* const guarded = Find(task);
    if (guarded != nullptr && guarded->process) {
        if (guarded->process.IsRunning()) return false;
        OnEnded(*guarded);
        return true;
    }
    if (task.ProcessRuns()) return false;
    // Not one of ours: all that can be done is to give up its points.
    if (task.runtime.processId > 0) MarkPoints(task);
    return true;
}

void TaskGuard::Configure() {
    const int hangTime = NodeHangTime(work_);
    lateTimeMs_ = NodeLateTime(hangTime, work_.header->cycleSize);
    if (hangTime == hangTimeMs_) return;
    hangTimeMs_ = hangTime;
    LogPrintf(kLogInfo, "Hang time of tasks is %d ms\n", hangTimeMs_);
}

int TaskGuard::TurnLimit(const ManagedTask& task) const {
    return TaskHangLimit(hangTimeMs_, task.record);
}

int TaskGuard::LateLimit(const ManagedTask& task) const {
    return TaskLateLimit(lateTimeMs_, hangTimeMs_, task.record);
}

TaskGuard::Guarded* TaskGuard::Find(const ManagedTask& task) {
    if (&task.runtime == &root_.taskRuntime[task.index]) return &system_[task.index];
    if (task.index < 1 || task.index >= std::ssize(work_.taskRuntime)) return nullptr;
    if (std::ssize(cycleTasks_) < std::ssize(work_.taskRuntime)) cycleTasks_.resize(work_.taskRuntime.size());
    return &cycleTasks_[task.index];
}

TaskGuard::Guarded* TaskGuard::PrimaryOf(const ManagedTask& task) {
    const Guarded* const own = Find(task);
    if (own == nullptr || own->state != State::Idle || &task.runtime == &root_.taskRuntime[task.index]) return nullptr;
    const int processId = task.runtime.processId;
    if (processId <= 0) return nullptr;
    for (Guarded& guarded : cycleTasks_) {
        if (guarded.task && guarded.processId == processId &&
            (guarded.state == State::Running || guarded.state == State::Hung || guarded.state == State::Ending)) {
            return &guarded;
        }
    }
    return nullptr;
}

TaskGuard::SecondTurn& TaskGuard::SecondTurnOf(const ManagedTask& task) {
    if (std::ssize(secondTurns_) < std::ssize(work_.taskRuntime)) secondTurns_.resize(work_.taskRuntime.size());
    SecondTurn& turn = secondTurns_[task.index];
    if (turn.processId != task.runtime.processId) turn = {};
    return turn;
}

bool TaskGuard::HoldsOutSecond(const ManagedTask& task, Guarded& primary) {
    SecondTurn& turn = SecondTurnOf(task);
    if (turn.workSentAt == 0) return primary.state != State::Running;
    const TaskRuntime& runtime = task.runtime;
    if (runtime.status == TaskStatus::Ready && runtime.workStamp >= turn.workSentAt) {
        if (turn.late) LogPrintf(kLogRuntime, "Task \"%s\" (ID %d) has ended its turn late\n", task.Name(), task.Id());
        EndLateTurn(turn.late, turn.lateMarks, turn.processId);
        turn = {};
        return primary.state != State::Running;
    }
    int msLeft = 0;
    return CheckSecondTurn(task, primary, turn, msLeft) || primary.state != State::Running;
}

// As for the first record: late, and then hung, which ends the process that serves both.
bool TaskGuard::CheckSecondTurn(const ManagedTask& task, Guarded& primary, SecondTurn& turn, int& msLeft) {
    if (turn.workSentAt == 0) return false;
    const int limit = TurnLimit(task);
    const double waited = SysStopTimer(turn.workSentAt);
    if (waited >= limit) {
        if (primary.state == State::Running) {
            OnHung(primary, StrPrintf("no end of the turn of \"%s\" (ID %d) in %d ms", task.Name(), task.Id(), limit));
        }
        return true;
    }
    if (turn.late) {
        task.runtime.flags.Set(TaskFlags::Delay);
        return true;
    }
    const int lateLimit = LateLimit(task);
    if (waited < lateLimit) {
        msLeft = std::max(1, static_cast<int>(std::ceil(lateLimit - waited)));
        return false;
    }
    turn.late = true;
    MarkLate(task, turn.processId, lateLimit, turn.lateMarks);
    return true;
}

bool TaskGuard::SwitchInRuns() const {
    return cycle_.IsRegistered() && cycle_->status == TaskStatus::Config;
}

bool TaskGuard::Answered(const Guarded& guarded) const {
    const TaskRuntime& runtime = guarded.task->runtime;
    return runtime.processId == guarded.processId && runtime.status == TaskStatus::Ready &&
           runtime.workStamp >= guarded.workSentAt;
}

// A task without turns has proven itself by reporting READY.
void TaskGuard::CheckReported(Guarded& guarded) {
    const ManagedTask& task = *guarded.task;
    if (task.runtime.processId != guarded.processId || task.runtime.status != TaskStatus::Ready) return;
    guarded.state = State::Running;
    guarded.due = Clock::time_point::max();
    if (!HasTurns(task)) Proven(guarded);
}

// Turns that are waited for. An NTFY task is not waited for, and may spend longer on a job of its own; one that takes
// no WORK has no turns at all.
bool TaskGuard::HasTurns(const ManagedTask& task) const {
    const TaskWaitMode mode = task.record.waitMode;
    return &task.runtime != &root_.taskRuntime[task.index] &&
           (mode == TaskWaitMode::Hard || mode == TaskWaitMode::Soft) &&
           (task.runtime.acceptedEvents & TaskEvtMask(TaskEvt::Work)) != 0;
}

void TaskGuard::Proven(Guarded& guarded) {
    guarded.proven = true;
    if (!std::exchange(guarded.awaitingBack, false)) return;
    const ManagedTask& task = *guarded.task;
    LogPrintf(kLogRuntime, "Task \"%s\" (ID %d) is back at work\n", task.Name(), task.Id());
    if (work_.header != nullptr) LostTaskIsBack(work_, task);
}

// The one place where a held process changes, so that the set always watches the processes held and no other.
Process TaskGuard::Hold(Guarded& guarded, Process process) {
    if (guarded.watched) endings_.Remove(guarded.process.Fd());
    Process previous = std::exchange(guarded.process, std::move(process));
    guarded.watched = guarded.process && endings_.Add(guarded.process.Fd());
    return previous;
}

void TaskGuard::OnEnded(Guarded& guarded) {
    const ManagedTask& task = *guarded.task;
    // A restart that reported READY before it ended has brought the task back, even where nothing looked meanwhile:
    // a system task is looked at only when its process ends or its time is up.
    if (guarded.state == State::Starting) CheckReported(guarded);
    const std::string how = HowItEnded(guarded.process);
    Hold(guarded, {});
    if (guarded.wasHung) {
        LogPrintf(kLogRuntime, "Task \"%s\" (ID %d), process %d, has ended after it hung: %s\n", task.Name(), task.Id(),
                  guarded.processId, how);
    } else {
        LogPrintf(kLogUsage, "Task \"%s\" (ID %d), process %d, has ended unexpectedly: %s\n", task.Name(), task.Id(),
                  guarded.processId, how);
    }
    MarkDown(guarded);
    Schedule(guarded);
}

void TaskGuard::OnHung(Guarded& guarded, std::string_view why) {
    const ManagedTask& task = *guarded.task;
    LogPrintf(kLogUsage, "Task \"%s\" (ID %d), process %d, is HUNG: %s\n", task.Name(), task.Id(), guarded.processId,
              why);
    MarkPoints(task);
    guarded.awaitingBack = true;
    task.runtime.status = TaskStatus::Error;
    task.runtime.flags.Set(TaskFlags::Err);
    if (!restarts_) {
        guarded.state = State::Hung;
        return;
    }
    // A process that was stopped by a signal sees the request only once it may go on.
    guarded.wasHung = true;
    task.Signal(TaskEvt::Stop);
    guarded.process.RequestStop();
    guarded.process.Signal(SIGCONT);
    guarded.state = State::Ending;
    guarded.due = Clock::now() + killDelay_;
}

// Every record that the process served, also the second one of a program that serves two. A hung one was marked when
// it was found so, but may have kept its points again before it died.
void TaskGuard::MarkDown(Guarded& guarded) {
    const int processId = guarded.processId;
    const auto markDown = [&](const ManagedTask& task) {
        const bool named = task.runtime.processId == processId;
        if (!named && &task.runtime != &guarded.task->runtime) return;
        if (!named && task.ProcessRuns()) return;  // another process has taken the record meanwhile
        if (named) {
            MarkPoints(task);
            task.runtime.processId = kNoProcess;
            task.runtime.threadId = kNoProcess;
        }
        task.runtime.status = TaskStatus::Error;
        task.runtime.flags.Set(TaskFlags::Err);
    };
    for (const ManagedTask& task : SystemTasks(root_)) markDown(task);
    if (work_.header != nullptr) {
        for (const ManagedTask& task : CycleChain(work_)) markDown(task);
    }
    guarded.awaitingBack = true;
}

// Only a node with its tables has points to mark.
void TaskGuard::MarkPoints(const ManagedTask& task) const {
    if (work_.header != nullptr) MarkPointsOfLostTask(work_, task);
}

void TaskGuard::Schedule(Guarded& guarded) {
    const ManagedTask& task = *guarded.task;
    const Clock::time_point now = Clock::now();
    guarded.wasHung = false;
    guarded.workSentAt = 0;
    guarded.late = false;
    guarded.lateMarks.clear();
    if (guarded.proven) {
        guarded.failedInRow = 0;
    } else {
        ++guarded.failedInRow;
        guarded.failures.push_back(now);
    }
    while (!guarded.failures.empty() && now - guarded.failures.front() > policy_.window) guarded.failures.pop_front();

    if (!restarts_) {
        guarded.state = State::Left;
        LogPrintf(kLogRuntime, "Task \"%s\" (ID %d) is not restarted\n", task.Name(), task.Id());
        return;
    }
    if (std::ssize(guarded.failures) >= policy_.failedRestarts) return Fail(guarded);

    Clock::duration delay = policy_.firstDelay;
    for (int doubling = 0; doubling < guarded.failedInRow && delay < policy_.longestDelay; ++doubling) delay *= 2;
    delay = std::min(delay, policy_.longestDelay);
    guarded.state = State::Waiting;
    guarded.due = now + delay;
    LogPrintf(kLogRuntime, "Task \"%s\" (ID %d) will be restarted in %lld ms\n", task.Name(), task.Id(),
              Milliseconds(delay));
}

void TaskGuard::Fail(Guarded& guarded) {
    const ManagedTask& task = *guarded.task;
    guarded.state = State::Failed;
    guarded.due = Clock::time_point::max();
    task.runtime.status = TaskStatus::Error;
    task.runtime.flags.Set(TaskFlags::Err | TaskFlags::Failed);
    LogPrintf(kLogStart,
              "Task \"%s\" (ID %d) FAILED: %d restarts in %lld s did not bring it back, it is left stopped\n",
              task.Name(), task.Id(), policy_.failedRestarts,
              Milliseconds(guarded.failures.back() - guarded.failures.front()) / 1000);
    ShowFailures();
}

void TaskGuard::Restart(Guarded& guarded) {
    const ManagedTask& task = *guarded.task;
    if (task.ProcessRuns()) return Watch(guarded);
    LogPrintf(kLogRuntime, "Restarting task \"%s\" (ID %d), command line \"%s\"\n", task.Name(), task.Id(),
              guarded.command.text);
    task.runtime.flags.Clear(TaskFlags::Err | TaskFlags::Delay);
    task.runtime.status = TaskStatus::Start;
    guarded.proven = false;
    guarded.workSentAt = 0;
    Hold(guarded, RunCommand(guarded.command));
    if (!guarded.process) {
        LogFailure(kLogError, "Unable to run \"%s\". Error code %d. %s.\n", guarded.command.text);
        task.runtime.status = TaskStatus::Error;
        task.runtime.flags.Set(TaskFlags::Err);
        return Schedule(guarded);
    }
    guarded.processId = guarded.process.Id();
    guarded.state = State::Starting;
    guarded.due = Clock::now() + policy_.startLimit;
}

// Somebody else has started it meanwhile: that process is watched in place of one of ours.
void TaskGuard::Watch(Guarded& guarded) {
    const ManagedTask& task = *guarded.task;
    Hold(guarded, Process::Open(task.runtime.processId));
    guarded.processId = task.runtime.processId;
    guarded.proven = false;
    guarded.workSentAt = 0;
    guarded.state = State::Running;
    guarded.due = Clock::time_point::max();
    LogPrintf(kLogRuntime, "Task \"%s\" (ID %d) runs again, process %d\n", task.Name(), task.Id(), guarded.processId);
}

void TaskGuard::Kill(Guarded& guarded) {
    guarded.due = Clock::time_point::max();
    guarded.task->Terminate(guarded.process);
}

void TaskGuard::ShowFailures() {
    bool any = false;
    ForEach([&](const Guarded& guarded) { any = any || guarded.state == State::Failed; });
    root_.flags.Set(RootEntryFlags::TaskFailed, any);
}

template <typename Visit>
void TaskGuard::ForEach(Visit&& visit) {
    for (Guarded& guarded : system_) {
        if (guarded.task) visit(guarded);
    }
    for (Guarded& guarded : cycleTasks_) {
        if (guarded.task) visit(guarded);
    }
}

template <typename Visit>
void TaskGuard::ForEach(Visit&& visit) const {
    for (const Guarded& guarded : system_) {
        if (guarded.task) visit(guarded);
    }
    for (const Guarded& guarded : cycleTasks_) {
        if (guarded.task) visit(guarded);
    }
}

}  // namespace velmora
