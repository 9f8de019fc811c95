#include <cmath>

#include "core/install/task_kinds.h"
#include "core/log/log.h"
#include "core/shm/task_signals.h"
#include "runtime/admin/tests/stub_tasks.h"

namespace velmora {
namespace {

void ToggleCycle(TestNode& node) {
    ShmSendTaskSignal(node.Shm().taskRuntime, 0, TaskEvt::Work);
}

// Until it is late, two cycles after its WORK.
TEST(WorkCycle, TasksGetWorkInGroupOrderAndAHardOneHoldsUpThoseAfterIt) {
    NodeConfig config;
    config.OwnNode().cycleSize = 500;
    config.AddTask(kFirstStub, TaskGroup::Output);
    config.AddTask(kSecondStub, TaskGroup::Calc).waitTime = 5;
    config.AddTask(kThirdStub, TaskGroup::Input);
    TestNode node{config, WithStubs()};

    HeldProcess frozen{ProcessOf(node, kSecondStub).Id()};
    ASSERT_TRUE(frozen);
    ASSERT_TRUE(WaitUntil([&] { return node.Task(kSecondStub).hintTime > 600; }));
    const int turns = node.Task(kSecondStub).cycleCount;
    EXPECT_EQ(node.Task(kThirdStub).cycleCount, turns);
    EXPECT_EQ(node.Task(kFirstStub).cycleCount, turns - 1);

    ASSERT_TRUE(frozen.Continue());
    node.WaitCycles();
    EXPECT_TRUE(Contains(node.Journal(), "(ID 82) is DELAYED, mode HARD, wait time 5 ms"));
    EXPECT_TRUE(Contains(node.Journal(), "Cycle size is EXCEEDED"));
    EXPECT_EQ(std::fmod(node.Shm().header->upTime, 500), 0) << "missed slots keep the grid";
}

TEST(WorkCycle, ASlowSoftTaskIsDelayedAKilledHardOneSkippedAndTheCycleGoesOn) {
    NodeConfig config;
    TaskRecord& soft = config.AddTask(kFirstStub);
    soft.waitMode = TaskWaitMode::Soft;
    soft.waitTime = 5;
    config.AddTask(kSecondStub).waitTime = 5;
    config.AddTask(kThirdStub);
    TestNodeOptions options = WithStubs();
    options.adminArguments = {"-r"};  // which leaves the dead one dead
    TestNode node{config, options};

    ProcessOf(node, kFirstStub).Signal(SIGSTOP);
    ProcessOf(node, kSecondStub).Kill();
    ASSERT_TRUE(WaitUntil([&] { return HasRuntimeErrors(node, RuntimeErrors::TaskStop | RuntimeErrors::TaskDelay); }));
    EXPECT_TRUE(Contains(node.Journal(), "(ID 81) is DELAYED, mode SOFT, wait time 5 ms"));
    EXPECT_TRUE(Contains(node.Journal(), "(ID 82), process"));

    const int turns = node.Task(kThirdStub).cycleCount;
    node.WaitCycles(3);
    EXPECT_GE(node.Task(kThirdStub).cycleCount, turns + 3);
}

TEST(WorkCycle, WorkToTheCycleRecordStopsAndRestartsIt) {
    TestNode node{NodeConfig{}};
    ToggleCycle(node);
    ASSERT_TRUE(WaitUntil([&] { return node.Shm().header->cycleState == CycleState::Stop; }));
    ToggleCycle(node);
    node.WaitCycles(2);
}

TEST(WorkCycle, DiagnosticsCountTheNodesOwnPoints) {
    NodeConfig config;
    config.AddInput("Unserved", TBasicType::Real, config.AddChain({{1}, {2, 1}}));
    config.AddInput("Foreign", TBasicType::Real, config.AddChain({{1}, {2, 2}})).nodeNo = config.AddNode(2).nodeNo;
    config.AddPoint("Virtual");
    TestNode node{config};
    EXPECT_EQ(node.Shm().diagnostic->io.totalIo, 1);
    EXPECT_EQ(node.Shm().diagnostic->io.configErrors, 1);
    EXPECT_TRUE(HasRuntimeErrors(node, RuntimeErrors::PointConfig));
}

TEST(SwitchIn, UntouchedTasksKeepTheirProcessAKilledOneComesBackAndARemovedOneEnds) {
    NodeConfig config;
    config.AddTask(kFirstStub);
    config.AddTask(kSecondStub).waitTime = 5;
    TaskRecord& removed = config.AddTask(kThirdStub);
    TestNode node{config, WithStubs()};
    const Process untouched = ProcessOf(node, kFirstStub);
    const Process killed = ProcessOf(node, kSecondStub);
    const Process leaving = ProcessOf(node, kThirdStub);
    killed.Kill();
    ASSERT_TRUE(killed.WaitForEnd(kPatience));

    NodeConfig::Remove(removed);
    config.AddPoint("New").startValue = 5;
    node.Reload(config);
    EXPECT_EQ(node.Value("New"), 5);
    EXPECT_EQ(node.Task(kFirstStub).processId, untouched.Id());
    EXPECT_TRUE(ProcessOf(node, kSecondStub).IsRunning());
    EXPECT_TRUE(HasRuntimeErrors(node, RuntimeErrors::TaskRestart));
    EXPECT_TRUE(leaving.WaitForEnd(kPatience));
}

TEST(SwitchIn, AKilledSystemTaskComesBackWithItsJournalLine) {
    NodeConfig config;
    TestNode node{config, {.adminArguments = {StrPrintf("-g%d", kLogInfo)}}};
    const Process journal = ProcessOf(node, kTaskKindDebugJournal);
    journal.Kill();
    ASSERT_TRUE(journal.WaitForEnd(kPatience));
    node.ClearJournal();

    config.AddPoint("New");
    node.Reload(config);
    const Process again = ProcessOf(node, kTaskKindDebugJournal);
    EXPECT_TRUE(again.IsRunning());
    EXPECT_NE(again.Id(), journal.Id());
    EXPECT_EQ(node.Task(kTaskKindDebugJournal).status, TaskStatus::Ready);
    EXPECT_TRUE(Contains(node.Journal(), "Starting task \"debugjournal\" (ID 36)")) << node.Journal();
}

// Each update waits for its load and says how it ended.
TEST(SwitchIn, RequestsDuringALoadWaitAndADeadLoaderFailsItAndThoseThatAsked) {
    constexpr int kLoader = 9;
    TestNode node{NodeConfig{}};
    const TaskRuntime& main = node.Shm().root->taskRuntime[0];
    ASSERT_TRUE(WaitUntil([&] { return main.status == TaskStatus::Ready; }));
    // The node has no project server: only the first load has the copy on disk.
    const ProgramResult offline = RunProgram({"forceupdate"});
    EXPECT_EQ(offline.exitCode, 1);
    EXPECT_TRUE(Contains(offline.output, "Unable to load configuration. Project server ")) << offline.output;
    ASSERT_TRUE(WaitUntil([&] { return main.status == TaskStatus::Ready; }));
    const Process loader = ProcessOf(node, kLoader);
    loader.Signal(SIGSTOP);

    const ChildProcess first{{"forceupdate"}};
    ASSERT_TRUE(WaitUntil([&] { return main.status == TaskStatus::Config; }));
    const ChildProcess second{{"forceupdate", node.AdmOption()}};
    ASSERT_TRUE(node.WaitForJournal("Pending CFG load: loading already in progress now"));
    EXPECT_TRUE(Contains(node.Journal(), "\" initiated configuration update"));

    loader.Kill();
    ASSERT_TRUE(node.WaitForJournal("Configuration is not loaded. Error code 2104"));
    EXPECT_TRUE(WaitUntil([&] { return main.status == TaskStatus::Ready; }));
    EXPECT_TRUE(WaitUntil([&] { return HasRuntimeErrors(node, RuntimeErrors::ConfigLoad); }));
    for (const ChildProcess* update : {&first, &second}) {
        EXPECT_EQ(update->Wait(), 1);
        EXPECT_TRUE(Contains(update->Output(), "Unable to load configuration. ")) << update->Output();
    }
    // The pending load that follows starts the loader again, which answers it.
    EXPECT_TRUE(Contains(second.Output(), "Unable to load configuration. Project server ")) << second.Output();
}

}  // namespace
}  // namespace velmora
