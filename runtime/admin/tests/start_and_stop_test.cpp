#include "core/retention/dboper.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/ipc/object_folder.h"
#include "runtime/admin/common/startup_list.h"
#include "runtime/admin/tests/stub_tasks.h"

namespace velmora {
namespace {

NodeConfig OneTaskAndARetainedPoint() {
    NodeConfig config;
    config.AddTask(kFirstStub);
    config.AddPoint("Kept").fDboper = 1;
    config.AddPoint("Lost");
    return config;
}

TestNodeOptions NotStarted() {
    TestNodeOptions options = WithStubs();
    options.start = false;
    return options;
}

std::vector<Process> ProcessesOf(const ShmHandle& shm) {
    std::vector<Process> processes;
    for (const auto table : {shm.taskRuntime, std::span<TaskRuntime>{shm.root->taskRuntime}}) {
        for (const TaskRuntime& task : table) {
            if (task.processId > 0) processes.push_back(Process::Open(task.processId));
        }
    }
    return processes;
}

double ValueOnMedium(const TestNode& node, int pointNo) {
    const std::string image = ReadWholeFile(node.DataFolder() / kDboperFileName).value();
    return reinterpret_cast<const DboperRecord*>(image.data())[kDboperHeaderRecords + pointNo].value;
}

TEST(NodeStart, ASecondAdministratorOfTheNodeIsRefused) {
    const NodeConfig config;
    TestNode node{config};
    const ProgramResult second = RunProgram({"runtimeadmin", "-Sother", "-P" + config.projectGuid, "-TCopy", "-N1"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(Contains(second.errors, "of project \"Test\" already running.\n")) << second.errors;
    node.WaitCycles();
}

TEST(NodeStart, WithoutAnyConfigurationItFailsAndSaysWhy) {
    const ScopedHome home;
    const ProgramResult result = RunProgram({"runtimeadmin", "-S127.0.0.1", "-P{G}", "-N1", "-nBoiler"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.starts_with("{G} - Boiler - Velmora-4: Unable to load configuration.")) << result.errors;
}

TEST(NodeStart, AStopEndsTheWaitForATaskThatNeverReportsAndThatTaskToo) {
    const ScratchFolder folder;
    TestNodeOptions options = NotStarted();
    ASSERT_TRUE(ReplaceFile(folder / "mute", "echo $$ > \"$0.new\"; mv \"$0.new\" \"$0.pid\"; exec sleep 600\n"));
    options.taskCommands[kFirstStub] = StrPrintf("sh \"%s\" -", folder / "mute");
    TestNode node{OneTaskAndARetainedPoint(), options};
    node.WriteCopy();
    node.Launch();
    ASSERT_TRUE(WaitUntil([&] { return exists(folder / "mute.pid"); }));
    const Process mute = Process::Open(std::stoi(ReadWholeFile(folder / "mute.pid").value()));

    EXPECT_EQ(node.Administrator().Stop(), 0);
    EXPECT_FALSE(mute.IsRunning());
}

TEST(NodeStop, ATaskThatIgnoresStopIsKilled) {
    TestNodeOptions options = WithStubs();
    options.adminArguments = {"-y0"};
    TestNode node{OneTaskAndARetainedPoint(), options};
    const Process frozen = ProcessOf(node, kFirstStub);
    frozen.Signal(SIGSTOP);
    EXPECT_EQ(node.Administrator().Stop(), 0);
    EXPECT_TRUE(frozen.WaitForEnd(kPatience));
}

TEST(NodeStop, TheServiceStopsItInOrderAndARetainedPointComesBack) {
    NodeConfig config = OneTaskAndARetainedPoint();
    config.OwnNode().environment = "NvramUpdate=1000000";
    TestNode node{config, WithStubs()};
    node.Write("Kept", 42);
    node.Write("Lost", 43);
    node.Point("Kept").status.Set(PointStatus::Masked);
    node.WaitCycles();

    const std::filesystem::path members = node.Home() / "cgroup.procs";
    const int task = node.Task(kFirstStub).processId;
    ASSERT_TRUE(ReplaceFile(members, StrPrintf("%d\n%d\n%d\n", task, CurrentProcessId(), node.Administrator().Id())));
    ASSERT_EQ(RunProgram({"sh", InstallationFolder() / "etc" / "stop-nodes", members}).exitCode, 0);
    EXPECT_EQ(node.Administrator().Wait(), 0);

    node.Launch();
    ASSERT_TRUE(node.WaitUntilRunning());
    EXPECT_EQ(node.Value("Kept"), 42);
    EXPECT_TRUE(node.Status("Kept").Has(PointStatus::Masked));
    EXPECT_EQ(node.Value("Lost"), 0);
}

TEST(NodeStop, AKilledAdministratorTakesItsTasksAlongAndItsSuccessorHasTheLastCopiedValues) {
    TestNode node{OneTaskAndARetainedPoint(), WithStubs()};
    node.Write("Kept", 42);
    ASSERT_TRUE(WaitUntil([&] { return ValueOnMedium(node, 1) == 42; }));

    const std::vector<Process> processes = ProcessesOf(node.Shm());
    node.Administrator().Signal(SIGKILL);
    for (const Process& process : processes) EXPECT_TRUE(process.WaitForEnd(kPatience));

    node.Launch();
    ASSERT_TRUE(node.WaitUntilRunning());
    EXPECT_EQ(node.Value("Kept"), 42);
}

TEST(NodeRetention, ChangesOfAPlantOfThousandsOfPointsAllReachTheMedium) {
    NodeConfig config;
    config.AddTask(kFirstStub);
    constexpr int kPoints = 2'100;
    const std::vector<int> retained = {1, 2, 1023, 1024, 1025, 1026, 2047, 2048, 2049, kPoints};
    for (int no = 1; no <= kPoints; ++no)
        config.AddPoint(StrPrintf("P%d", no)).fDboper = std::ranges::count(retained, no) > 0 ? 1 : 0;
    TestNode node{config, WithStubs()};
    for (const int no : retained) node.Write(no, no + 0.5);
    node.Write(3, 7);  // not retained
    for (const int no : retained) EXPECT_TRUE(WaitUntil([&] { return ValueOnMedium(node, no) == no + 0.5; })) << no;
    EXPECT_EQ(ValueOnMedium(node, 3), 0);

    // A second change of some of them is copied in its turn too.
    for (const int no : {2, 1025, kPoints}) node.Write(no, -no);
    for (const int no : {2, 1025, kPoints})
        EXPECT_TRUE(WaitUntil([&] { return ValueOnMedium(node, no) == -no; })) << no;
    EXPECT_EQ(ValueOnMedium(node, 1024), 1024.5);
}

void ListForStartup(const StartupSection& section) {
    ASSERT_TRUE(EnsureFolder(StartupListPath().parent_path()));
    ASSERT_TRUE(ReplaceFile(StartupListPath(), StartupSectionText(1, section)));
}

// The administrator of the node that runs its cycle, other than the one with that process ID; 0 while there is none.
int CyclingAdministrator(int otherThan = 0) {
    int admId = 0;
    ShmEnumRoot(kShmVersion, [&](const RootEntry& entry) {
        if (entry.processId != otherThan) admId = entry.admId;
        return admId == 0;
    });
    ShmHandle shm;
    const bool cycles =
        admId > 0 && ShmOpen(admId, kShmVersion, {}, shm) == 0 && shm.taskRuntime[0].flags.Has(TaskFlags::Cycle);
    return cycles ? admId : 0;
}

TEST(Launcher, StartsTheListedNodeAfterItsAutorunAndStopsItWithoutATrace) {
    const NodeConfig config = OneTaskAndARetainedPoint();
    const TestNode node{config, NotStarted()};
    node.WriteCopy();
    const StartupSection section{"127.0.0.1", "My \"plant", config.projectGuid, "Boiler", "1"};
    ListForStartup(section);
    const std::string autorun = StrPrintf("[Autorun]\nEmpty=\nMark=touch \"%s/$(NODE_NAME)\"\n", node.Home());
    ASSERT_TRUE(WriteToFile(OpenFile(node.Home() / "etc" / "tasks.cfg", FileAccess::Append).Fd(), autorun));

    const ChildProcess launcher{{"velmora", "-S"}};
    ASSERT_EQ(launcher.Wait(), 0) << launcher.Errors();
    ShmHandle shm;
    ASSERT_TRUE(WaitUntil([&] { return ShmOpen(1, kShmVersion, {}, shm) == 0; })) << launcher.Errors();
    ASSERT_TRUE(WaitUntil([&] { return shm.taskRuntime[0].flags.Has(TaskFlags::Cycle); }));
    EXPECT_EQ(shm.root->projectName, section.projectName);
    EXPECT_TRUE(WaitUntil([&] { return exists(node.Home() / "Boiler"); }));
    const std::vector<Process> processes = ProcessesOf(shm);
    ShmClose(shm);

    EXPECT_EQ(RunProgram({"velmora", "-K"}).errors, "Velmora-4: No Runtime administrator ID specified.\n");
    EXPECT_EQ(RunProgram({"velmora", "-K", "-A2"}).exitCode, 1);
    EXPECT_EQ(RunProgram({"velmora", "-K", "-A1"}).exitCode, 0);
    for (const Process& process : processes) EXPECT_TRUE(process.WaitForEnd(kPatience));
    for (const auto& object : std::filesystem::directory_iterator{ObjectFolder()}) {
        EXPECT_FALSE(Contains(object.path().filename().string(), "vel4")) << object.path();
        EXPECT_FALSE(object.is_fifo()) << object.path();
    }
}

// What the stop waits for stands in for a task that has reported STOP and is still ending, as the debug journal does
// while it copies the last lines: a process named in a task record that the administrator leaves alone.
TEST(Launcher, AStopReturnsOnlyOnceTheTasksOfTheRuntimeHaveEnded) {
    const NodeConfig config = OneTaskAndARetainedPoint();
    const TestNode node{config, NotStarted()};
    node.WriteCopy();
    ListForStartup({"127.0.0.1", "Plant", config.projectGuid, "Boiler", "1"});
    ASSERT_EQ(RunProgram({"velmora", "-S"}).exitCode, 0);
    ASSERT_TRUE(WaitUntil([&] { return CyclingAdministrator() != 0; }));
    const Process ending = Process::Spawn({"sleep", "3"});
    ASSERT_TRUE(ending);
    const int admId = CyclingAdministrator();
    std::vector<Process> processes;
    {
        ShmHandle shm;
        ASSERT_EQ(ShmOpen(admId, kShmVersion, {}, shm), 0);
        TaskRuntime& spare = shm.root->taskRuntime[kRootTaskRecords - 1];
        spare.processId = ending.Id();
        spare.status = TaskStatus::Stop;
        processes = ProcessesOf(shm);
    }

    EXPECT_EQ(RunProgram({"velmora", "-K", "-A" + std::to_string(admId)}).exitCode, 0);
    for (const Process& process : processes) EXPECT_FALSE(process.IsRunning()) << process.Id();
}

TEST(Launcher, StartsTheNodeAgainRightAfterItsAdministratorWasKilled) {
    const NodeConfig config = OneTaskAndARetainedPoint();
    const TestNode node{config, NotStarted()};
    node.WriteCopy();
    ListForStartup({"127.0.0.1", "Plant", config.projectGuid, "Boiler", "1"});
    ASSERT_EQ(RunProgram({"velmora", "-S"}).exitCode, 0);
    ASSERT_TRUE(WaitUntil([&] { return CyclingAdministrator() != 0; }));
    int killed = 0;
    std::vector<Process> orphans;
    {
        ShmHandle shm;
        ASSERT_EQ(ShmOpen(CyclingAdministrator(), kShmVersion, {}, shm), 0);
        killed = shm.root->processId;
        orphans = ProcessesOf(shm);
    }
    // A kill takes effect when the kernel gets round to it, and until then the node runs and a second start of it is
    // refused. So the node is started again the moment the process has ended.
    const Process administrator = Process::Open(killed);
    ASSERT_TRUE(administrator.Kill());
    ASSERT_TRUE(administrator.WaitForEnd(kPatience));

    // Neither what the killed administrator leaves behind nor its tasks, still on their way out, keep the node down.
    const ChildProcess restart{{"velmora", "-S"}};
    ASSERT_EQ(restart.Wait(), 0) << restart.Errors();
    ASSERT_TRUE(WaitUntil([&] { return CyclingAdministrator(killed) != 0; }))
        << restart.Errors() << ReadWholeFile(node.DataFolder() / "velmora.log").value_or("");
    for (const Process& process : orphans) EXPECT_TRUE(process.WaitForEnd(kPatience));
    const int admId = CyclingAdministrator(killed);
    ASSERT_NE(admId, 0);
    EXPECT_EQ(RunProgram({"velmora", "-K", "-A" + std::to_string(admId)}).exitCode, 0);
}

TEST(Launcher, WithNothingToStartOrStopItFailsAndSaysWhy) {
    const ScopedHome home;
    const ProgramResult start = RunProgram({"velmora", "-S"});
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_TRUE(Contains(start.errors, "Unable to open list of startup projects"));
    EXPECT_EQ(RunProgram({"velmora", "-q", "-K", "-A1"}).errors, "Velmora-4: Velmora-4 Runtime is not running.\n");

    const ProgramResult update = RunProgram({"forceupdate"});
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_EQ(update.output, "Velmora-4 Runtime is not running.\n");
}

}  // namespace
}  // namespace velmora
