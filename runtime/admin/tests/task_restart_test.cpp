#include <filesystem>
#include <fstream>

#include "core/install/task_kinds.h"
#include "core/points/point_io.h"
#include "core/shm/task_signals.h"
#include "runtime/admin/tests/stub_tasks.h"

namespace velmora {
namespace {

constexpr int kLoader = 9;

// Three tasks in a row, the middle one HARD: while it hangs, only the cycle's going on gives the last one turns.
NodeConfig ThreeTasks(std::string_view nodeOptions = {}) {
    NodeConfig config;
    config.AddTask(kFirstStub, TaskGroup::Input);
    config.AddTask(kSecondStub, TaskGroup::Calc).waitTime = 5;
    config.AddTask(kThirdStub, TaskGroup::Output);
    config.OwnNode().environment = nodeOptions;
    return config;
}

TestNodeOptions StubsWith(std::vector<std::string> adminArguments) {
    TestNodeOptions options = WithStubs();
    options.adminArguments = std::move(adminArguments);
    return options;
}

bool RunsAnew(TestNode& node, int kind, int oldId) {
    const TaskRuntime& task = node.Task(kind);
    return task.processId > 0 && task.processId != oldId && task.status == TaskStatus::Ready &&
           ProcessIsAlive(task.processId);
}

TEST(TaskRestart, AKilledTaskOrSystemTaskIsJournalledAndComesBackWithItsCommandLine) {
    TestNode node{ThreeTasks(), WithStubs()};
    for (const int kind : {kSecondStub, kLoader}) {
        const Process killed = ProcessOf(node, kind);
        const std::string command = node.Task(kind).runCommand.Str();
        ASSERT_TRUE(killed.Kill());
        ASSERT_TRUE(killed.WaitForEnd(kPatience));
        EXPECT_TRUE(WaitUntil([&] { return RunsAnew(node, kind, killed.Id()); })) << node.Journal();
        EXPECT_EQ(node.Task(kind).runCommand.Str(), command);
        EXPECT_TRUE(
            Contains(node.Journal(),
                     StrPrintf("(ID %d), process %d, has ended unexpectedly: signal 9 (SIGKILL)", kind, killed.Id())))
            << node.Journal();
        // It had worked, so this is no failed restart.
        EXPECT_TRUE(Contains(node.Journal(), StrPrintf("(ID %d) will be restarted in 1000 ms", kind)));
    }
    const int turns = node.Task(kSecondStub).cycleCount;
    node.WaitCycles(2);
    EXPECT_GT(node.Task(kSecondStub).cycleCount, turns);
    EXPECT_TRUE(WaitUntil([&] { return Contains(node.Journal(), "(ID 82) is back at work"); }));

    // The loader that came back answers a load: the node has no project server, so it fails and says why.
    const ProgramResult update = RunProgram({"forceupdate", node.AdmOption()});
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_TRUE(Contains(update.output, "Unable to load configuration. Project server ")) << update.output;
}

// Its restarts fail (the loader ends at once) until it is left stopped; the next load asked for starts it again, so
// that the node can take a configuration without a restart of its own.
TEST(TaskRestart, ALoaderLeftStoppedIsStartedAgainByTheNextLoad) {
    const ScratchFolder scratch;
    const std::filesystem::path failing = scratch / "loader-fails";
    TestNodeOptions options = WithStubs();
    options.taskCommands[kLoader] =
        StrPrintf("sh -c \"test -e '%s' && exit 3; exec $(BIN_DIR)/configloader -A$(ADM_ID)\"", failing.string());
    TestNode node{ThreeTasks(), options};
    std::ofstream{failing}.put('\n');
    ASSERT_TRUE(ProcessOf(node, kLoader).Kill());
    ASSERT_TRUE(WaitUntil([&] { return node.Task(kLoader).flags.Has(TaskFlags::Failed); }, std::chrono::seconds{90}))
        << node.Journal();

    std::filesystem::remove(failing);
    const ProgramResult update = RunProgram({"forceupdate", node.AdmOption()});
    EXPECT_FALSE(Contains(update.output, "Unable to connect configuration loader")) << update.output;
    EXPECT_TRUE(Contains(update.output, "Unable to load configuration. Project server ")) << update.output;
    EXPECT_TRUE(RunsAnew(node, kLoader, 0)) << node.Journal();
    EXPECT_FALSE(node.Task(kLoader).flags.Has(TaskFlags::Failed));
}

TEST(TaskRestart, AHungTaskNoLongerHoldsTheCycleAndIsEndedAndStartedAgain) {
    TestNode node{ThreeTasks("HangTime=1000"), StubsWith({"-y1"})};
    const Process hung = ProcessOf(node, kSecondStub);
    ASSERT_TRUE(hung.Signal(SIGSTOP));

    ASSERT_TRUE(
        node.WaitForJournal(StrPrintf("(ID 82), process %d, is HUNG: no end of its turn in 1000 ms", hung.Id())));
    const int turns = node.Task(kThirdStub).cycleCount;
    EXPECT_TRUE(WaitUntil([&] { return node.Task(kThirdStub).cycleCount > turns + 2; })) << "the cycle goes on";
    EXPECT_TRUE(hung.WaitForEnd(kPatience));
    EXPECT_TRUE(WaitUntil([&] { return RunsAnew(node, kSecondStub, hung.Id()); })) << node.Journal();
    EXPECT_TRUE(Contains(node.Journal(), "has ended after it hung: exit code 0")) << node.Journal();
}

// Long before it counts as hung, a task that has not ended its turn for two cycles is late: what it keeps is marked,
// the cycle goes on without it, and once it has ended that turn it has its turns again, in the same process, and
// takes back what it kept.
TEST(TaskRestart, ALateTaskHasItsPointsMarkedAndTheCycleGoesOnUntilItEndsItsTurn) {
    NodeConfig config = ThreeTasks("HangTime=60000");
    const PointRecord& kept = config.AddPoint("Kept");
    TestNode node{config, WithStubs()};
    const Process late = ProcessOf(node, kSecondStub);
    node.Point(kept).keeper = late.Id();
    const PointStatusWord before = node.Status(kept);
    HeldProcess held{late.Id()};
    ASSERT_TRUE(held);

    ASSERT_TRUE(node.WaitForJournal(StrPrintf("(ID 82), process %d, is LATE: no end of its turn in", late.Id())));
    EXPECT_TRUE(node.Status(kept).HasAll(kLostKeeperMark)) << node.Journal();
    const int turns = node.Task(kThirdStub).cycleCount;
    EXPECT_TRUE(WaitUntil([&] { return node.Task(kThirdStub).cycleCount > turns + 2; })) << "the cycle goes on";
    EXPECT_FALSE(Contains(node.Journal(), "is HUNG"));
    EXPECT_TRUE(WaitUntil([&] { return HasRuntimeErrors(node, RuntimeErrors::TaskDelay); }));

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(node.WaitForJournal("(ID 82) has ended its turn late"));
    const int answered = node.Task(kSecondStub).cycleCount;
    EXPECT_TRUE(WaitUntil([&] { return node.Task(kSecondStub).cycleCount > answered + 2; }));
    EXPECT_EQ(node.Task(kSecondStub).processId, late.Id());
    EXPECT_FALSE(node.Task(kSecondStub).flags.Has(TaskFlags::Err));
    // Nothing renewed the point meanwhile: it would have stayed marked until the task's next write of it.
    EXPECT_EQ(node.Status(kept), before) << node.Journal();
    EXPECT_EQ(node.Point(kept).keeper, late.Id());
}

TEST(TaskRestart, ATaskThatHangsInASwitchInNoLongerHoldsItUp) {
    NodeConfig config;
    config.AddTask(kFirstStub);
    config.AddTask(kSecondStub).waitMode = TaskWaitMode::None;  // so that only its CFG goes unanswered
    config.OwnNode().environment = "HangTime=1000";
    TestNode node{config, StubsWith({"-y1"})};
    const Process hung = ProcessOf(node, kSecondStub);
    ASSERT_TRUE(hung.Signal(SIGSTOP));
    config.AddPoint("New");
    node.Reload(config);
    EXPECT_TRUE(Contains(node.Journal(), StrPrintf("(ID 82), process %d, is HUNG: no READY to CFG", hung.Id())));
    EXPECT_TRUE(WaitUntil([&] { return RunsAnew(node, kSecondStub, hung.Id()); })) << node.Journal();
}

TEST(TaskRestart, WithoutRestartsADeadTaskStaysDeadAndAHungOneIsLeftAloneUntilItAnswers) {
    TestNode node{ThreeTasks("HangTime=1000"), StubsWith({"-r"})};
    const Process killed = ProcessOf(node, kFirstStub);
    const Process hung = ProcessOf(node, kSecondStub);
    const Process loader = ProcessOf(node, kLoader);
    ASSERT_TRUE(killed.Kill());
    ASSERT_TRUE(loader.Kill());
    HeldProcess held{hung.Id()};
    ASSERT_TRUE(held);
    ASSERT_TRUE(node.WaitForJournal("(ID 81), process"));
    ASSERT_TRUE(node.WaitForJournal(StrPrintf("(ID 82), process %d, is HUNG", hung.Id())));  // late before that

    const int turns = node.Task(kThirdStub).cycleCount;
    EXPECT_TRUE(WaitUntil([&] { return node.Task(kThirdStub).cycleCount > turns + 4; })) << "the cycle goes on";
    for (const int kind : {kFirstStub, kLoader}) {
        EXPECT_EQ(node.Task(kind).processId, kNoProcess);
        EXPECT_EQ(node.Task(kind).status, TaskStatus::Error) << "a dead task never shows as READY";
    }
    EXPECT_TRUE(hung.IsRunning());
    EXPECT_TRUE(Contains(node.Journal(), "(ID 81) is not restarted"));
    EXPECT_TRUE(HasRuntimeErrors(node, RuntimeErrors::TaskStop));

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(node.WaitForJournal("(ID 82) has ended its turn after it hung"));
    EXPECT_TRUE(node.WaitForJournal("(ID 82) is back at work"));
    const int answered = node.Task(kSecondStub).cycleCount;
    EXPECT_TRUE(WaitUntil([&] { return node.Task(kSecondStub).cycleCount > answered + 2; }));
    EXPECT_EQ(node.Task(kSecondStub).processId, hung.Id());
}

}  // namespace
}  // namespace velmora
