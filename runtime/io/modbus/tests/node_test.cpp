// From wire to point and back, on a whole node and against outside programs.
#include "runtime/io/modbus/tests/field.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/points/point_io.h"
#include "core/shm/cycle_limits.h"
#include "core/shm/standstill_watch.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;
using enum TBasicType;

constexpr int kQueueBroker = 2;
constexpr int kSignalGenerator = 19;
constexpr int kModbusInput = 34;
constexpr int kModbusOutput = 35;
constexpr int kModbusServer = 39;
constexpr int kControlManager = 57;
constexpr int kSlowTask = 81;                   // played by iostub
constexpr int kLongTurns[] = {81, 82, 83, 84};  // and these

class Server : public testing::Test {
protected:
    Server() { config.AddTask(kQueueBroker, TaskGroup::Link); }

    DeviceRecord& Register(int number, std::string_view options = {}) {
        return config.AddDevice(unit, {kRegister, number, options});
    }

    const PointRecord& Served(TBasicType type, DeviceRecord& row) {
        const PointRecord& point = config.AddPoint(StrPrintf("Served%d", int{row.deviceNo}), type);
        NodeConfig::Publish(point, row);
        return point;
    }

    TestNode& Start(TestNodeOptions options = {}) {
        options.taskArguments[kModbusServer] = "-g 7";
        node.emplace(config, std::move(options));
        EXPECT_TRUE(Connected());
        return *node;
    }

    // The node started with the administrator's delay before its first cycle, and the master connected meanwhile.
    void StartDelayed(std::string delay) {
        node.emplace(config, TestNodeOptions{.adminArguments = {std::move(delay)}, .start = false});
        node->WriteCopy();
        node->Launch();
        ASSERT_TRUE(Connected());
    }

    [[nodiscard]] bool Connected() {
        return WaitUntil([&] {
            client = {};
            return client.socket.Connect({kLoopbackAddress, kTestPort}, {kPatience}) == IoStatus::Ok;
        });
    }

    [[nodiscard]] bool Answers(std::string_view request, std::string_view answer) {
        return WaitUntil([&] { return client.Ask(request) == answer; });
    }

    // A node of a hang time of 1 s that serves a level of 2 from register 40001, once a master reads it.
    void StartServingALevel() {
        const PointRecord& level = Served(Lreal, Register(40001));
        config.OwnNode().environment = "HangTime=1000";
        TestNode& running = Start();
        running.Write(level, 2);
        ASSERT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();
    }

    NodeConfig config;
    TaskRecord& task = config.AddTask(kModbusServer, TaskGroup::Serv);
    DeviceRecord& unit = config.AddChain({{kNetwork}, {kRtuUnit, "server", TcpOptions()}}, DeviceGroup::DataServer);
    std::optional<TestNode> node;
    TcpEnd client;
};

TEST_F(Server, MbpollReadsAGeneratedSignalAndCommandsPoints) {
    config.AddTask(kControlManager, TaskGroup::Begin);
    config.AddTask(kSignalGenerator, TaskGroup::Input);
    DeviceRecord& channel = config.AddChain({{1600}, {1607, 1, "I=0"}});
    channel.irMin = 42.5;
    NodeConfig::Publish(config.AddInput("Signal", Real, channel), Register(30001));
    const PointRecord& setpoint = config.AddInput("Setpoint", Real, Register(40001));
    const PointRecord& pump = config.AddInput("Pump", Bool, Register(3));
    const PointRecord& mode = config.AddInput("Mode", Bool, config.AddDevice(Register(40010), {kBit, 2, "Impulse=1"}));
    TestNode& running = Start();

    EXPECT_TRUE(WaitUntil([&] {
        return Mbpoll(kTestPort, {"-t", "3:float"}).find("42.5") != std::string::npos;
    })) << running.Journal();
    EXPECT_THAT(Mbpoll(kTestPort, {"-t", "4:float"}, {"17.25"}), HasSubstr("Written 1"));
    EXPECT_THAT(Mbpoll(kTestPort, {"-t", "0", "-r", "3"}, {"1"}), HasSubstr("Written 1"));
    EXPECT_THAT(Mbpoll(kTestPort, {"-t", "4", "-r", "10"}, {"2"}), HasSubstr("Written 1"));
    EXPECT_TRUE(running.WaitForValue(setpoint, 17.25));
    EXPECT_TRUE(running.WaitForValue(pump, 1));
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("SET VALUE, point %d, value 1, type IMPULSE", int{mode.pointNo})));

    EXPECT_EQ(client.Ask("01 06 0000 0001"), "01 86 04");
    EXPECT_TRUE(running.WaitForJournal("FLOAT register 0 should be written in 2 registers"));
    EXPECT_EQ(running.Stop(), 0);
}

TEST_F(Server, EncodesEveryFormatAndOnePointInManyRegisters) {
    const PointRecord& level = Served(Lreal, Register(40001));
    const PointRecord& total = Served(Dint, Register(40002));
    const PointRecord& alarm = Served(Bool, config.AddDevice(Register(40004), {kBit, 10}));
    for (int number = 10001; number <= 10200; ++number) NodeConfig::Publish(alarm, Register(number));
    TestNode& running = Start();

    running.Write(level, 2.5);
    running.Write(total, -65538);
    running.Write(alarm, 1);
    EXPECT_TRUE(Answers("01 03 0000 0004", "01 03 08 00 02 FF FE FF FE 02 00")) << running.Journal();
    EXPECT_TRUE(Answers("01 02 00BE 000A", "01 02 02 FF 03"));
    EXPECT_EQ(client.Ask("01 06 0000 0001"), "01 86 04");  // No point takes commands there.

    running.Signal(kModbusServer, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("Range: start 40001, count 4, size 8, data 0200FEFFFEFF0002"));
    EXPECT_TRUE(running.WaitForJournal("output, line server, device 1, reg 40004:10, data offset 6, value 1"));
}

// A master must never take a value that is not good for one that is: Modbus has no quality, so such a read fails.
TEST_F(Server, RefusesReadsOfAnInvalidPointAndOfEveryPointWhileTheQueueManagerIsDown) {
    const PointRecord& level = Served(Lreal, Register(40001));
    const PointRecord& other = Served(Lreal, Register(40002));
    TestNode& running = Start();
    running.Write(level, 2);
    running.Write(other, 3);
    ASSERT_TRUE(Answers("01 03 0000 0002", "01 03 04 00 02 00 03")) << running.Journal();

    running.Point(level).status = PointStatus::SensorBreak | PointStatus::Invalid;
    EXPECT_TRUE(Answers("01 03 0000 0002", "01 83 04")) << running.Journal();
    EXPECT_EQ(client.Ask("01 03 0001 0001"), "01 03 02 00 03");
    running.Point(level).status = {};
    EXPECT_TRUE(Answers("01 03 0000 0002", "01 03 04 00 02 00 03"));

    const Process queueManager = Process::Open(running.Task(kQueueBroker).processId);
    queueManager.Kill();
    ASSERT_TRUE(queueManager.WaitForEnd(kPatience));
    EXPECT_TRUE(Answers("01 03 0001 0001", "01 83 04")) << running.Journal();
    // The administrator starts another in its place.
    EXPECT_TRUE(Answers("01 03 0000 0002", "01 03 04 00 02 00 03")) << running.Journal();
}

// A value that is live in spite of its limits or its simulation is served; one that nothing renews is refused.
TEST_F(Server, RefusesReadsOfEveryPointThatIsNotLive) {
    using enum PointStatus;
    const PointRecord& level = Served(Lreal, Register(40001));
    TestNode& running = Start();
    running.Write(level, 2);
    ASSERT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();

    const std::pair<PointStatusWord, bool> cases[] = {
        {NetError, false},        {IoError, false}, {IoDisabled, false}, {Init, false},
        {kLostKeeperMark, false}, {H | HH, true},   {Simulated, true},
    };
    for (const auto& [status, served] : cases) {
        running.Point(level).status = status;
        EXPECT_TRUE(Answers("01 03 0000 0001", served ? "01 03 02 00 02" : "01 83 04")) << status.Bits();
    }
    running.Point(level).status = NetError;
    ASSERT_TRUE(Answers("01 03 0000 0001", "01 83 04"));
    EXPECT_THAT(Mbpoll(kTestPort, {"-t", "4", "-r", "1"}), HasSubstr("Slave device or server failure"));
}

// A node begins its cycle only after a delay, but serves from its switch-in on: until the point has had a value, as
// before the first cycle, its registers are refused, not read as 0.
TEST_F(Server, RefusesReadsOfAPointThatHasHadNoValueYet) {
    const PointRecord& level = Served(Lreal, Register(40001));
    ASSERT_NO_FATAL_FAILURE(StartDelayed("-z3"));
    EXPECT_EQ(client.Ask("01 03 0000 0001"), "01 83 04") << node->Journal();
    EXPECT_THAT(Mbpoll(kTestPort, {"-t", "4", "-r", "1"}), HasSubstr("Slave device or server failure"));
    ASSERT_EQ(node->Shm().header->cycleStart, 0) << "no cycle has begun";

    ASSERT_TRUE(node->WaitUntilRunning());
    node->Write(level, 2);
    EXPECT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << node->Journal();
}

// A master that reads all the time sees a register whose point stays as it was answered through reloads of changes
// elsewhere in the project: a refusal there would be an alarm at the master for nothing.
TEST_F(Server, AReloadOfAChangeElsewhereLeavesARegisterAnswered) {
    const PointRecord& level = Served(Lreal, Register(40001));
    TestNode& running = Start();
    running.Write(level, 2);
    ASSERT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();

    std::atomic<bool> done = false;
    int reads = 0;
    std::vector<std::string> others;
    std::thread master{[&] {
        for (; !done; ++reads) {
            if (std::string answer = client.Ask("01 03 0000 0001"); answer != "01 03 02 00 02")
                others.push_back(answer);
        }
    }};
    for (int reload = 0; reload < 20; ++reload) {
        config.AddPoint(StrPrintf("Other%d", reload), Lreal);
        running.Reload(config);
    }
    done = true;
    master.join();
    EXPECT_THAT(others, testing::IsEmpty()) << reads << " reads\n" << running.Journal();
}

// Held up, the server renews its registers no more, while its driver threads go on answering from them: they must not
// hand out the value of seconds ago as the present one. Once it goes on, they are answered again.
TEST_F(Server, AServerHeldUpServesNotTheValuesItHadWhenItStopped) {
    const PointRecord& level = Served(Lreal, Register(40001));
    config.OwnNode().environment = "HangTime=60000";
    TestNode& running = Start();
    running.Write(level, 2);
    ASSERT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();

    const int serverId = running.Task(kModbusServer).processId;
    HeldThread held{serverId};  // its main thread, where the task takes its turns
    if (held.Refused()) GTEST_SKIP() << "this machine lets no process trace another";
    ASSERT_TRUE(held) << std::strerror(errno);
    ASSERT_TRUE(running.WaitForJournal(StrPrintf("process %d, is LATE", serverId))) << running.Journal();
    EXPECT_TRUE(Answers("01 03 0000 0001", "01 83 04")) << running.Journal();

    held.Release();
    EXPECT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();
}

// Another task's long turn, within its wait time, holds up the cycle and the server's turn with it. Nothing is late:
// what the server has is what the node has, and masters go on reading it.
TEST_F(Server, ACycleHeldUpByAnotherTasksLongTurnCostsTheMastersNothing) {
    const PointRecord& level = Served(Lreal, Register(40001));
    config.AddTask(kSlowTask, TaskGroup::Input).waitTime = 8000;
    TestNode& running = Start({.taskCommands = {{kSlowTask, StrPrintf("iostub -A$(ADM_ID) -t%d", kSlowTask)}}});
    running.Write(level, 2);
    ASSERT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();

    HeldProcess slow{running.Task(kSlowTask).processId};
    ASSERT_TRUE(slow);
    // Longer than the hang time, within the task's wait time.
    for (const Deadline held{std::chrono::seconds{6}}; !held.Passed();) {
        ASSERT_EQ(client.Ask("01 03 0000 0001"), "01 03 02 00 02") << running.Journal();
    }
    ASSERT_TRUE(slow.Continue());
    EXPECT_THAT(running.Journal(), Not(HasSubstr("is LATE")));
}

// Turns that each end within their wait time, one after the other, make a cycle longer than any one of them and than
// the hang time: that is no standstill, and masters go on reading what the server has.
TEST_F(Server, ACycleOfManyLongTurnsIsNoStandstill) {
    const PointRecord& level = Served(Lreal, Register(40001));
    config.OwnNode().environment = "HangTime=1000";
    TestNodeOptions options;
    for (const int kind : kLongTurns) {
        config.AddTask(kind, TaskGroup::Input).waitTime = 4000;
        options.taskCommands[kind] = StrPrintf("iostub -A$(ADM_ID) -t%d -w2000", kind);
    }
    TestNode& running = Start(std::move(options));
    running.Write(level, 2);
    ASSERT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();

    // The whole of a cycle of 8 s, longer than a turn of 4 s, two cycles and 2 s.
    const SegmentHeader& header = *running.Shm().header;
    const std::int32_t first = SegmentCycleNo(header);
    for (const Deadline deadline{std::chrono::seconds{90}}; CycleDistance(SegmentCycleNo(header), first) < 2;) {
        ASSERT_FALSE(deadline.Passed()) << running.Journal();
        ASSERT_EQ(client.Ask("01 03 0000 0001"), "01 03 02 00 02") << running.Journal();
    }
    EXPECT_THAT(running.Journal(), Not(HasSubstr("has stood still")));
    EXPECT_THAT(running.Journal(), Not(HasSubstr("is LATE")));
}

// A held administrator stands the whole cycle still, and no task misses a turn by it: the values that the server holds
// are frozen and renewed by nothing. Once the cycle has stood still longer than any healthy cycle can (some 4 s here,
// with the hang time of 1 s), reads are refused; once it goes on, they are answered again.
TEST_F(Server, AHeldAdministratorsFrozenValuesAreRefusedUntilItsCycleGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartServingALevel());
    TestNode& running = *node;
    const int administrator = running.Administrator().Id();
    const std::chrono::milliseconds longestStandstill{LongestCycleStandstill(running.Shm())};
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    EXPECT_TRUE(WaitUntil([&] { return client.Ask("01 03 0000 0001") == "01 83 04"; },
                          Deadline{longestStandstill + kPatience}));

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();
    EXPECT_TRUE(running.WaitForJournal("The work cycle goes on at cycle")) << running.Journal();
}

// The cycle that follows -1 is 1: a cycle that stood at -1 has not run whole again until cycle 2 has begun.
TEST_F(Server, ACycleThatStoodBeforeTheStepOverZeroIsServedAgainAWholeCycleLater) {
    ASSERT_NO_FATAL_FAILURE(StartServingALevel());
    TestNode& running = *node;
    const int administrator = running.Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    running.Shm().header->cycleNo = -1;
    ASSERT_TRUE(running.WaitForJournal("The work cycle has stood still at cycle -1")) << running.Journal();

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << running.Journal();
    EXPECT_TRUE(running.WaitForJournal("The work cycle goes on at cycle")) << running.Journal();
    EXPECT_THAT(running.Journal(), Not(HasSubstr("goes on at cycle 1,")));
}

// The start delay holds the first cycle back for longer than a cycle may stand still once it runs (3 s here, with 5 s
// left for a slow start of the server): that is no standstill, and once the cycle runs the server answers and has
// journalled none.
TEST_F(Server, TheStartDelayIsNoStandstill) {
    const PointRecord& level = Served(Lreal, Register(40001));
    config.OwnNode().environment = "HangTime=1000";
    ASSERT_NO_FATAL_FAILURE(StartDelayed("-z8"));
    EXPECT_EQ(client.Ask("01 03 0000 0001"), "01 83 04") << node->Journal();

    ASSERT_TRUE(node->WaitUntilRunning());
    node->Write(level, 2);
    EXPECT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 02")) << node->Journal();
    EXPECT_THAT(node->Journal(), Not(HasSubstr("has stood still"))) << node->Journal();
}

// A register that masters write as a command and that no point shows keeps what they wrote, for them to read back:
// the turns that renew the registers of the unit leave it, and so does a reload. It keeps only what a command was made
// of, and a register that shows a point shows the node's value, whatever masters write there.
TEST_F(Server, ARegisterThatOnlyMastersWriteKeepsTheirValueThroughTurnsAndReloads) {
    config.AddTask(kControlManager, TaskGroup::Begin);
    const PointRecord& setpoint = config.AddInput("Setpoint", Lreal, Register(40001));
    const PointRecord& pump = config.AddInput("Pump", Bool, Register(3));
    const PointRecord& level = Served(Lreal, Register(40002));
    const PointRecord& total = config.AddInput("Total", Dint, Register(40003));
    const PointRecord& valve = config.AddInput("Valve", Lreal, Register(40005));
    const PointRecord& position = Served(Lreal, Register(40005));
    TestNode& running = Start();
    running.Write(level, 2);
    ASSERT_TRUE(Answers("01 03 0001 0001", "01 03 02 00 02")) << running.Journal();

    ASSERT_EQ(client.Ask("01 06 0000 04D2"), "01 06 00 00 04 D2");
    ASSERT_EQ(client.Ask("01 05 0002 FF00"), "01 05 00 02 FF 00");
    ASSERT_TRUE(running.WaitForValue(setpoint, 1234) && running.WaitForValue(pump, 1)) << running.Journal();
    running.Write(level, 3);
    EXPECT_TRUE(Answers("01 03 0000 0002", "01 03 04 04 D2 00 03")) << running.Journal();

    // The setpoint takes its command; the level and the first half of the total, alone, take none.
    ASSERT_EQ(client.Ask("01 10 0000 0003 06 0007 0008 0009"), "01 10 00 00 00 03");
    ASSERT_TRUE(running.WaitForValue(setpoint, 7)) << running.Journal();
    EXPECT_EQ(client.Ask("01 03 0000 0004"), "01 03 08 00 07 00 03 00 00 00 00");
    ASSERT_EQ(client.Ask("01 10 0002 0002 04 0001 0002"), "01 10 00 02 00 02");
    ASSERT_TRUE(running.WaitForValue(total, 0x20001)) << running.Journal();
    ASSERT_EQ(client.Ask("01 06 0004 0005"), "01 06 00 04 00 05");
    ASSERT_TRUE(running.WaitForValue(valve, 5)) << running.Journal();
    running.Write(position, 6);
    EXPECT_TRUE(Answers("01 03 0004 0001", "01 03 02 00 06")) << running.Journal();

    config.AddPoint("Other", Lreal);
    running.Reload(config);
    EXPECT_EQ(client.Ask("01 03 0000 0004"), "01 03 08 00 07 00 03 00 01 00 02") << running.Journal();
    EXPECT_EQ(client.Ask("01 01 0002 0001"), "01 01 01 01");
}

// A register may show the very point that masters command there. A virtual point holds what they wrote, and they read
// it back; an input point that only masters set is fed by no task of the node, keeps its configuration error and is
// refused, whatever they write.
TEST_F(Server, ARegisterThatShowsItsOwnCommandedPointServesItOnlyWhenThePointIsVirtual) {
    config.AddTask(kControlManager, TaskGroup::Begin);
    DeviceRecord& setpointRegister = Register(40001);
    PointRecord& setpoint = config.AddPoint("Setpoint", Lreal);
    setpoint.deviceNo = setpointRegister.deviceNo;
    NodeConfig::Publish(setpoint, setpointRegister, IoType::Input);
    DeviceRecord& limitRegister = Register(40002);
    const PointRecord& limit = config.AddInput("Limit", Lreal, limitRegister);
    NodeConfig::Publish(limit, limitRegister, IoType::Input);
    TestNode& running = Start();

    ASSERT_EQ(client.Ask("01 10 0000 0002 04 04D2 0007"), "01 10 00 00 00 02");
    ASSERT_TRUE(running.WaitForValue(setpoint, 1234) && running.WaitForValue(limit, 7)) << running.Journal();
    EXPECT_TRUE(Answers("01 03 0000 0001", "01 03 02 04 D2")) << running.Journal();
    ASSERT_EQ(client.Ask("01 06 0000 0011"), "01 06 00 00 00 11");
    EXPECT_TRUE(Answers("01 03 0000 0001", "01 03 02 00 11")) << running.Journal();

    EXPECT_TRUE(running.Point(limit).status.Has(PointStatus::ConfigError));
    EXPECT_EQ(client.Ask("01 03 0001 0001"), "01 83 04");
}

TEST_F(Server, ACommandThatCannotBeQueuedIsRefused) {
    config.AddInput("Setpoint", Lreal, Register(40001));
    TestNode& running = Start();
    EXPECT_EQ(client.Ask("01 06 0000 0001"), "01 86 04");
    EXPECT_TRUE(running.WaitForJournal("Unable to send command to DIRECT queue"));
    EXPECT_EQ(client.Ask("01 03 0000 0001"), "01 03 02 00 00") << "a refused write is not kept";
}

// The master hears of a command that is not carried out, here for a node that cannot be reached.
TEST_F(Server, ACommandForAPointOfANodeOutOfReachIsRefused) {
    config.AddTask(kControlManager, TaskGroup::Begin);
    config.AddNode(2, "");
    config.AddInput("Setpoint", Lreal, Register(40001)).nodeNo = 2;
    TestNode& running = Start();
    EXPECT_EQ(client.Ask("01 06 0000 0001"), "01 86 04");
    EXPECT_TRUE(running.WaitForJournal("Command for point 1 is not carried out. Not sent: no connection to node 2"));
}

// A write waits for its command's outcome, for another node's point up to seconds; here the control manager is held
// still, which keeps it waiting as a silent peer would. The task's own work goes on meanwhile: its dump, which takes
// the lock of the commands, comes before the write has ended in any way.
TEST_F(Server, AWriteWaitingForItsOutcomeHoldsUpNotTheTask) {
    config.AddTask(kControlManager, TaskGroup::Begin);
    config.AddInput("Setpoint", Lreal, Register(40001));
    TestNode& running = Start();
    const int manager = ProgramOfHome("controlmgr", running.Home());
    ASSERT_NE(manager, 0);
    HeldProcess held{manager};
    ASSERT_TRUE(held);
    client.Send("01 06 0000 0001");
    ASSERT_TRUE(running.WaitForJournal("control command SET VALUE, point 1, value 1, type LEVEL"));
    running.Signal(kModbusServer, TaskEvt::LogCfg);
    ASSERT_TRUE(running.WaitForJournal("Points: input 1"));
    const std::string journal = running.Journal();
    const std::size_t dumped = journal.find("Points: input 1");
    for (const char* end : {"Unable to send command", "No answer from the control manager", "is not carried out"}) {
        EXPECT_GT(journal.find(end), dumped) << end;
    }
}

TEST_F(Server, RaisingTheInfoLevelHidesAValueFromAClientThatStaysConnected) {
    const PointRecord& point = Served(Lreal, Register(30001));
    config.Get<PointRecord>(point.pointNo).infoLevel = InfoLevel::ProjectNodes;
    task.options = "InfoLevel=1";
    TestNode& running = Start();
    running.Write(point, 5);
    ASSERT_TRUE(Answers("01 04 0000 0001", "01 04 02 00 05")) << running.Journal();

    task.options = "";
    running.Reload(config);
    EXPECT_EQ(client.Ask("01 04 0000 0001"), "01 04 02 00 00");
    EXPECT_THAT(running.Journal(), HasSubstr("Point 1 disabled: Info Level is too low (level 1, required 2)"));
}

// One process serves both records of the master; stopped, it does not hold the cycle at the second either: both are
// late in turn, and the tasks after each go on with theirs.
TEST(MasterTask, AStoppedMasterIsLateAtBothItsRecordsAndTheCycleGoesOn) {
    NodeConfig config;
    config.AddTask(kModbusInput, TaskGroup::Input);
    config.AddTask(kModbusOutput, TaskGroup::Output);
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.OwnNode().environment = "HangTime=60000";
    TestNode node{config};
    const Process master = Process::Open(node.Task(kModbusInput).processId);
    ASSERT_EQ(node.Task(kModbusOutput).processId, master.Id());
    HeldProcess held{master.Id()};
    ASSERT_TRUE(held);

    EXPECT_TRUE(node.WaitForJournal(StrPrintf("(ID %d), process %d, is LATE", kModbusOutput, master.Id())))
        << node.Journal();
    const int turns = node.Task(kQueueBroker).cycleCount;
    EXPECT_TRUE(WaitUntil([&] { return node.Task(kQueueBroker).cycleCount > turns + 3; })) << "the cycle goes on";
    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(node.WaitForJournal(StrPrintf("(ID %d) has ended its turn late", kModbusOutput)));
}

// The outside slave is pymodbus.
class Master : public testing::TestWithParam<std::string> {
protected:
    Master() {
        config.AddTask(kModbusInput, TaskGroup::Input);
        config.AddTask(kModbusOutput, TaskGroup::Output);
    }

    bool IsTcp() const { return GetParam() == "tcp"; }

    DeviceRecord& AddUnit() {
        if (IsTcp()) return config.AddChain({{kNetwork}, {kRtuUnit, "127.0.0.1", TcpOptions()}});
        return config.AddChain({{kPort, cable.PathA(), "FirstByteTimeout=30000\nLastByteTimeout=20\nScanDelay=10"},
                                {GetParam() == "rtu" ? kRtuUnit : kAsciiUnit, 1}});
    }

    void StartSlave() {
        slave.emplace(Texts{"/usr/bin/python3", MODBUS_PEER_SCRIPT, "slave", GetParam(),
                            IsTcp() ? std::to_string(kTestPort) : cable.PathB()});
        ASSERT_TRUE(slave->WaitForOutput("ready")) << slave->Errors();
    }

    PtyCable cable;
    std::optional<ChildProcess> slave;
    NodeConfig config;
    const TestNodeOptions options{.taskArguments = {{kModbusInput, "-g 7"}}, .environment = {"VELMORA_RETRY_MS=20"}};
    DeviceRecord& unit = AddUnit();
    const PointRecord& online = config.AddDiagnostic("Online", unit);
    const PointRecord& setpoint = config.AddOutput("Setpoint", Real, config.AddDevice(unit, {kRegister, 40001}));
    const PointRecord& echo = config.AddInput("Echo", Real, config.AddDevice(unit, {kRegister, 40001}));
};

TEST_P(Master, AValueGoesOutAndComesBackAlsoAcrossAReload) {
    StartSlave();
    TestNode node{config, options};
    node.Write(setpoint, 12.5);
    ASSERT_TRUE(node.WaitForValue(echo, 12.5)) << node.Journal();

    const PointRecord& added = config.AddInput("Added", Dint, config.AddDevice(unit, {kRegister, 30001}));
    node.ClearJournal();
    node.Reload(config);
    EXPECT_TRUE(node.WaitForValue(added, 0x10011000));
    EXPECT_THAT(node.Journal(), HasSubstr("already opened"));
    EXPECT_THAT(node.Journal(), Not(testing::ContainsRegex("modbusio: [^\n]*(is closed|is invalid|onnect|Opening)")));
}

INSTANTIATE_TEST_SUITE_P(Line, Master, testing::Values("tcp", "rtu", "ascii"),
                         [](const auto& info) { return info.param; });

class TcpMaster : public Master {};

TEST_P(TcpMaster, ASlaveThatDiesMarksItsPointsUntilItReturns) {
    StartSlave();
    TestNode node{config, options};
    node.Write(setpoint, 12.5);
    ASSERT_TRUE(node.WaitForValue(echo, 12.5)) << node.Journal();

    slave->Kill();
    ASSERT_TRUE(node.WaitForValue(online, 0));
    EXPECT_TRUE(node.WaitForStatus(echo, PointStatus::IoError));
    EXPECT_TRUE(node.WaitForStatus(setpoint, PointStatus::IoError));
    node.Write(setpoint, 20);
    node.WaitCycles(2);

    StartSlave();
    EXPECT_TRUE(node.WaitForValue(echo, 20)) << node.Journal();
    EXPECT_TRUE(node.WaitForGood(echo) && node.WaitForGood(setpoint) && node.WaitForValue(online, 1));
}

INSTANTIATE_TEST_SUITE_P(Line, TcpMaster, testing::Values("tcp"), [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
