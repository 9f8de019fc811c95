#include "runtime/admin/administrator/task_guard.h"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace velmora
