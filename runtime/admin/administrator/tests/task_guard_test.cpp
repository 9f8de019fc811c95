#include "runtime/admin/administrator/task_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/points/point_io.h"
#include "core/system/processes.h"

#include "tests/support/log_capture.h"

namespace velmora {
namespace {

constexpr int kSlot = 3;

// A task whose program ends at once, every time, without ever reporting: each of its restarts fails.
struct FailingTask {
    FailingTask() { root->tasks[kSlot] = {.taskNo = kSlot, .taskId = 36, .taskName = "failing"}; }

    ManagedTask Task() const { return ManagedTask::OfSystem(*root, kSlot); }
    void Adopt() { guard.Adopt(Task(), RunCommand(command), command); }

    std::unique_ptr<RootEntry> root = std::make_unique<RootEntry>();
    TablePointers work;
    OwnRecord cycle{"CYCLE"};
    TaskCommand command{.words = {"sh", "-c", "exit 3"}, .text = "sh -c \"exit 3\""};
    TaskGuard guard{AdminSettings{}, *root, work, cycle,
                    RestartPolicy{.firstDelay = std::chrono::milliseconds{5},
                                  .longestDelay = std::chrono::milliseconds{15},
                                  .failedRestarts = 4}};
};

// A task whose process lives until it is ended, and the main loop's one wait over the processes its guard holds.
struct SleepingTask : FailingTask {
    SleepingTask() { command = {.words = {"sleep", "30"}, .text = "sleep 30"}; }
    int Wait(Deadline deadline) {
        std::vector<WaitItem> items;
        guard.AddWaitItems(items);
        return WaitAny(items, deadline);
    }
};

TEST(TaskGuard, FailedRestartsWaitLongerEachTimeAndTooManyLeaveTheTaskFailedUntilItIsStartedAnew) {
    const LogCapture log;
    FailingTask failing;
    failing.Adopt();
    const TaskRuntime& runtime = failing.Task().runtime;
    ASSERT_TRUE(WaitUntil([&] {
        failing.guard.Serve();
        return runtime.flags.Has(TaskFlags::Failed);
    })) << log.Text();

    EXPECT_EQ(runtime.status, TaskStatus::Error);
    EXPECT_TRUE(runtime.flags.Has(TaskFlags::Err));
    EXPECT_TRUE(failing.root->flags.Has(RootEntryFlags::TaskFailed));
    const std::string text = log.Text();
    EXPECT_NE(text.find("has ended unexpectedly: exit code 3"), std::string::npos) << text;
    const std::string waits =
        "(ID 36) will be restarted in 10 ms|(ID 36) will be restarted in 15 ms|(ID 36) will be "
        "restarted in 15 ms|";
    std::string seen;
    for (std::size_t at = text.find("(ID 36) will be"); at != std::string::npos;
         at = text.find("(ID 36) will be", at + 1)) {
        seen += text.substr(at, text.find('\n', at) - at) + "|";
    }
    EXPECT_EQ(seen, waits) << "doubled from the first, up to the longest";
    EXPECT_NE(text.find("Task \"failing\" (ID 36) FAILED: 4 restarts in"), std::string::npos) << text;

    // Nothing more happens to it, until a start of the administrator's own gives it a clean slate.
    failing.guard.Serve();
    EXPECT_EQ(failing.guard.NextDue(), kForever);
    failing.Adopt();
    EXPECT_FALSE(runtime.flags.Has(TaskFlags::Failed));
    EXPECT_FALSE(failing.root->flags.Has(RootEntryFlags::TaskFailed));
}

// The main loop learns of the end of every process held, a restart's too, through its one wait, and of no other end.
TEST(TaskGuard, TheMainLoopsWaitSeesTheEndOfEveryProcessHeldAndOfNoOther) {
    const LogCapture log;
    SleepingTask sleeping;
    const ManagedTask task = sleeping.Task();
    const auto wait = [&](Deadline deadline) { return sleeping.Wait(deadline); };
    Process first = RunCommand(sleeping.command);
    const int firstId = first.Id();
    sleeping.guard.Adopt(task, std::move(first), sleeping.command);
    EXPECT_EQ(wait(kNoWait), kWaitTimedOut);
    ::kill(firstId, SIGKILL);
    ASSERT_GE(wait(kPatience), 0) << log.Text();

    ASSERT_TRUE(WaitUntil([&] {
        sleeping.guard.Serve();
        return sleeping.guard.StartingProcess(task) != nullptr;
    })) << log.Text();
    EXPECT_EQ(wait(kNoWait), kWaitTimedOut) << "the first one's end was taken";
    ::kill(sleeping.guard.StartingProcess(task)->Id(), SIGKILL);
    ASSERT_GE(wait(kPatience), 0) << log.Text();

    // Handed over, the ended restart is no longer the guard's to see.
    const Process handed = sleeping.guard.Forget(task);
    EXPECT_EQ(wait(kNoWait), kWaitTimedOut);
}

// A wait that showed no process ended spares the first turn after it a look of its own. A process that ends right after
// that wait is still seen: the main loop's next wait shows it, and any other turn looks for itself.
TEST(TaskGuard, AnEndRightAfterAWaitThatShowedNoneIsStillSeen) {
    const LogCapture log;
    SleepingTask sleeping;
    const ManagedTask task = sleeping.Task();
    const auto wait = [&](Deadline deadline) { return sleeping.Wait(deadline); };
    Process process = RunCommand(sleeping.command);
    const int processId = process.Id();
    sleeping.guard.Adopt(task, std::move(process), sleeping.command);
    ASSERT_EQ(wait(kNoWait), kWaitTimedOut);

    sleeping.guard.NoteWait(true);
    ::kill(processId, SIGKILL);
    ASSERT_GE(wait(kPatience), 0) << log.Text();
    sleeping.guard.HoldsOut(task);
    EXPECT_GE(wait(kNoWait), 0) << "the end is left for the next wait";
    EXPECT_TRUE(sleeping.guard.HoldsOut(task)) << "the second turn looked for itself";
    EXPECT_NE(log.Text().find("has ended unexpectedly: signal 9 (SIGKILL)"), std::string::npos) << log.Text();
    sleeping.guard.Forget(task);
}

// A system task gets no turns: its READY is all it can show. One that reported it has come back, however soon it ends,
// although the main loop looks at it only when its process ends.
TEST(TaskGuard, ASystemTaskThatReportedReadyHasComeBackHoweverSoonItEnds) {
    const LogCapture log;
    FailingTask reporting;
    reporting.command = {.words = {"sh", "-c", "sleep 0.2; exit 3"}, .text = "sh -c \"sleep 0.2; exit 3\""};
    const ManagedTask task = reporting.Task();
    const auto report = [&](const Process& process) {
        task.runtime.processId = process.Id();
        task.runtime.status = TaskStatus::Ready;
    };
    Process first = RunCommand(reporting.command);
    report(first);
    reporting.guard.Adopt(task, std::move(first), reporting.command);

    int reported = 0;
    const Deadline deadline{kPatience};
    while (reported < 5 && !task.runtime.flags.Has(TaskFlags::Failed) && !deadline.Passed()) {
        if (const Process* restarted = reporting.guard.StartingProcess(task);
            restarted && task.runtime.processId != restarted->Id()) {
            report(*restarted);
            ++reported;
        }
        std::vector<WaitItem> items;
        reporting.guard.AddWaitItems(items);
        WaitAny(items, std::min(reporting.guard.NextDue(), deadline));
        reporting.guard.Serve();
    }
    const std::string text = log.Text();
    EXPECT_EQ(reported, 5) << text;
    EXPECT_EQ(text.find("FAILED"), std::string::npos) << text;
    EXPECT_EQ(text.find("restarted in 10 ms"), std::string::npos) << "no wait was doubled: " << text;
    reporting.guard.Forget(task);
}

bool IgnoresTerm(int processId) {
    std::ifstream status{StrPrintf("/proc/%d/status", processId)};
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigIgn:")) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
    }
    return false;
}

// A task found hung may still write its points while it is being ended: one that does not heed its stop, and dies
// only by the kill, has taken them back as good. They are marked again at its end, not left so until its restart.
TEST(TaskGuard, WhatAHungTaskKeptAgainBeforeItWasKilledIsMarkedAtItsEnd) {
    const LogCapture log;
    auto root = std::make_unique<RootEntry>();
    root->tasks[kSlot] = {.taskNo = kSlot, .taskId = 36, .taskName = "stubborn"};
    SegmentHeader header{};
    std::vector<PointRecord> points(2);
    std::vector<PointRuntime> runtimes(2);
    points[1].pointNo = 1;
    const TablePointers work{.header = &header, .points = points, .pointRuntime = runtimes};
    const OwnRecord cycle{"CYCLE"};
    TaskGuard guard{AdminSettings{.killDelaySeconds = 1}, *root, work, cycle};

    const TaskCommand command{.words = {"sh", "-c", "trap '' TERM; while :; do sleep 1; done"}, .text = "stubborn"};
    const ManagedTask task = ManagedTask::OfSystem(*root, kSlot);
    Process process = RunCommand(command);
    ASSERT_TRUE(process);
    const int processId = process.Id();
    task.runtime.processId = processId;
    task.runtime.status = TaskStatus::Ready;
    guard.Adopt(task, std::move(process), command);
    runtimes[1].keeper = processId;
    ASSERT_TRUE(WaitUntil([&] { return IgnoresTerm(processId); })) << "the shell has set its trap";

    ASSERT_TRUE(guard.IsConfigHung(task, SysStartTimer() - 1e9));
    ASSERT_TRUE(runtimes[1].status.Has(PointStatus::Invalid)) << log.Text();
    // Its next turn's write, after the mark.
    runtimes[1].keeper = processId;
    runtimes[1].status = {};

    ASSERT_TRUE(WaitUntil([&] {
        guard.Serve();
        return task.runtime.processId == kNoProcess;
    })) << log.Text();
    EXPECT_NE(log.Text().find("was terminated"), std::string::npos) << log.Text();
    EXPECT_TRUE(runtimes[1].status.HasAll(kLostKeeperMark)) << log.Text();
    EXPECT_EQ(runtimes[1].keeper, kReleasedKeeper);
    guard.Forget(task);
}

}  // namespace
}  // namespace velmora
