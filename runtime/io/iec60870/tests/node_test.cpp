#include <gmock/gmock.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/points/point_io.h"
#include "core/time/date_time.h"
#include "drivers/field/iec60870/tests/ft12_text.h"
#include "drivers/field/iec60870/tests/wire.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora::iec60870 {
namespace {

using testing::StartsWith;
using testing::UnorderedElementsAre;
using Chain = std::vector<DeviceRow>;

constexpr int kQueueBroker = 2;
constexpr int kControlManager = 57;
constexpr int kIecGate = 76;
constexpr int kIecInput = 80;
constexpr int kIecOutput = 81;

DeviceRecord& Object(NodeConfig& config, Chain chain, int typeId, int address,
                     DeviceGroup group = DeviceGroup::DataServer) {
    chain.emplace_back(2600 + typeId, address);
    return config.AddChain(chain, group);
}

NodeConfig ServerConfig(bool takesCommands = true) {
    NodeConfig config;
    if (takesCommands) config.AddTask(kControlManager, TaskGroup::Begin);
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kIecGate, TaskGroup::Serv);
    return config;
}

// A station that takes no commands and serves one point, Level, at 1.5, with the node's environment given.
NodeConfig LevelConfig(std::string_view environment) {
    NodeConfig config = ServerConfig(false);
    config.OwnNode().environment = environment;
    return config;
}

struct LevelStation {
    explicit LevelStation(std::string_view environment = {}) : config{LevelConfig(environment)} {}

    // A master connected, and told the value the station had at its start.
    void Connect() {
        node.Write(level, 1.5);
        node.WaitCycles(2);
        ASSERT_TRUE(wire.Start());
        EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 00");
    }

    NodeConfig config;
    const PointRecord& level = Published(config.AddPoint("Level", TBasicType::Real));
    TestNode node{config};
    Wire wire;

private:
    PointRecord& Published(PointRecord& point) {
        NodeConfig::Publish(point, Object(config, {{9}, {2504, "Server"}}, 13, 7));
        return point;
    }
};

// The interrogated values of a new master's general interrogation, or none if the station closed the connection; a
// spontaneous report may come between them.
std::optional<std::vector<std::string>> Interrogated(Wire& master) {
    master.SendAsdu("64 01 06 00 01 00 00 00 00 14");
    std::vector<std::string> interrogated;
    for (std::string frame = master.Next(); !frame.starts_with("64 01 0A"); frame = master.Next()) {
        if (frame == Wire::kClosed) return std::nullopt;
        if (frame.starts_with("0D 01 14")) interrogated.push_back(frame);
    }
    return interrogated;
}

// One node plays both ends, each with points of its own.
void ExpectValuesAndCommandsToPass(const Chain& served, const Chain& polled) {
    NodeConfig config = ServerConfig();
    config.AddTask(kIecInput, TaskGroup::Input);
    config.AddTask(kIecOutput, TaskGroup::Output);
    PointRecord& source = config.AddPoint("Source", TBasicType::Real);
    NodeConfig::Publish(source, Object(config, served, 36, 100));
    const PointRecord& valve = config.AddInput("Valve", TBasicType::Real, Object(config, served, 50, 200));
    const auto remote = [&](int typeId, int address) -> DeviceRecord& {
        return Object(config, polled, typeId, address, DeviceGroup::IoDevice);
    };
    PointRecord& copy = config.AddInput("Copy", TBasicType::Real, remote(13, 100));
    copy.flags.Set(PointFlags::History);
    const PointRecord& order = config.AddOutput("Order", TBasicType::Real, remote(50, 200));
    const PointRecord& online =
        config.AddDiagnostic("Online", config.Get<DeviceRecord>(config.Get<DeviceRecord>(copy.deviceNo).parentNo));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    double value = 0;
    const auto arrives = [&] {
        node.Write(source, ++value);
        return WaitUntil([&] { return node.Value(copy) == value; }, std::chrono::seconds{2});
    };
    ASSERT_TRUE(WaitUntil(arrives)) << node.Journal();
    EXPECT_TRUE(node.WaitForGood(copy));
    EXPECT_TRUE(node.WaitForValue(online, 1));
    EXPECT_TRUE(
        WaitUntil([&] { return std::abs(DtDiffDateTime(node.Point(copy).time, node.Point(source).time)) < 2; }));

    node.Write(order, 42.5);
    EXPECT_TRUE(node.WaitForValue(valve, 42.5)) << node.Journal();

    node.Point(source).status.Set(PointStatus::Invalid);
    EXPECT_TRUE(node.WaitForStatus(copy, PointStatus::IoError));
    node.Point(source).status.Clear(PointStatus::Invalid);
    EXPECT_TRUE(node.WaitForGood(copy));

    config.AddPoint("Another");
    node.Reload(config);
    EXPECT_TRUE(node.IsGood(copy));
    node.Signal(kIecInput, TaskEvt::LogCfg);
    node.Signal(kIecGate, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("ASDU 1: M objects 1, C objects 1, state ONLINE"));
    EXPECT_TRUE(node.WaitForJournal("Object 100: type M_ME_TF_1 (36)"));
    EXPECT_EQ(node.Stop(), 0);
}

TEST(IecTasks, ValuesAndSelectedCommandsPassOverTcp) {
    constexpr std::string_view kOptions = "SBO=1\r\nForceWrite=0\r\nTZ=MSK-3";
    ExpectValuesAndCommandsToPass({{9}, {2504, "Server", kOptions}}, {{9}, {2504, "127.0.0.1", kOptions}});
}

TEST(IecTasks, ValuesAndDirectCommandsPassOverASerialLine) {
    const PtyCable cable;
    ExpectValuesAndCommandsToPass({{2, cable.PathA()}, {2501, 1}},
                                  {{2, cable.PathB(), "ScanDelay=10\r\nFirstByteTimeout=1000"}, {2501, 1}});
}

TEST(IecGate, ServesGroupsAndReadsAndExecutesOnlyWhatWasSelected) {
    const Chain station{{9}, {2504, "Server", "SBO=1"}};
    NodeConfig config = ServerConfig();
    const PointRecord& pump = config.AddInput("Pump", TBasicType::Bool, Object(config, station, 45, 5));
    NodeConfig::Publish(pump, Object(config, station, 1, 6));
    const PointRecord& level = config.AddPoint("Level", TBasicType::Real);
    NodeConfig::Publish(level, Object(config, {station[0], station[1], {1006, 2}}, 13, 7));
    NodeConfig::Publish(level, Object(config, {{9}, {2504, "Other", "Port=2405"}}, 13, 8));
    TestNode node{config};
    node.Write(level, 1.5);
    node.WaitCycles(2);

    Wire wire;
    ASSERT_TRUE(wire.Start());
    EXPECT_THAT(wire.Next(), StartsWith("01 01 03"));
    EXPECT_THAT(wire.Next(), StartsWith("0D 01 03"));
    EXPECT_THAT(wire.Ask("64 01 06 00 01 00 00 00 00 16"), StartsWith("64 01 07"));
    EXPECT_EQ(wire.Next(), "0D 01 16 00 01 00 07 00 00 00 00 C0 3F 00");
    EXPECT_THAT(wire.Next(), StartsWith("64 01 0A"));
    EXPECT_THAT(wire.Ask("66 01 05 00 01 00 07 00 00"), StartsWith("0D 01 05"));
    EXPECT_THAT(wire.Ask("66 01 05 00 01 00 08 00 00"), StartsWith("66 01 6F"));

    const std::pair<std::string, std::string> steps[] = {
        {"05 00 00 01", "47"}, {"09 00 00 81", "6F"}, {"05 00 00 81", "07"},
        {"05 00 00 00", "47"}, {"05 00 00 01", "47"}, {"05 00 00 81", "07"},
    };
    for (const auto& [object, cause] : steps) {
        EXPECT_EQ(node.Value(pump), 0);
        EXPECT_THAT(wire.Ask("2D 01 06 00 01 00 " + object), StartsWith("2D 01 " + cause)) << object;
    }
    EXPECT_EQ(node.Value(pump), 0);
    // Data go on while a command is decided, so the change it made may go out ahead of its confirmation.
    wire.SendAsdu("2D 01 06 00 01 00 05 00 00 01");
    EXPECT_THAT((std::vector{wire.Next(), wire.Next()}),
                UnorderedElementsAre(StartsWith("2D 01 07"), StartsWith("01 01 03 00 01 00 06 00 00 ")));
    EXPECT_EQ(node.Value(pump), 1);
}

TEST(IecGate, CommandThatCannotBeQueuedIsRefused) {
    NodeConfig config = ServerConfig(false);
    config.AddInput("Pump", TBasicType::Bool, Object(config, {{9}, {2504, "Server"}}, 45, 5));
    TestNode node{config};
    Wire wire;
    ASSERT_TRUE(wire.Start());
    EXPECT_THAT(wire.Ask("2D 01 06 00 01 00 05 00 00 01"), StartsWith("2D 01 47"));
}

// A command is confirmed only once it is taken where it is carried out: here a node that cannot be reached.
TEST(IecGate, CommandForAPointOfANodeOutOfReachIsRefused) {
    NodeConfig config = ServerConfig();
    config.AddNode(2, "");
    config.AddInput("Pump", TBasicType::Bool, Object(config, {{9}, {2504, "Server"}}, 45, 5)).nodeNo = 2;
    TestNode node{config};
    Wire wire;
    ASSERT_TRUE(wire.Start());
    EXPECT_THAT(wire.Ask("2D 01 06 00 01 00 05 00 00 01"), StartsWith("2D 01 47"));
    EXPECT_TRUE(node.WaitForJournal("Command for point 1 is not carried out. Not sent: no connection to node 2"));
}

// A command waits for its outcome, for another node's point up to seconds; here the control manager is held still,
// which keeps it waiting as a silent peer would. The task's own work goes on meanwhile: its dump, which takes the
// lock of the commands, comes at once.
TEST(IecGate, ACommandWaitingForItsOutcomeHoldsUpNotTheTask) {
    NodeConfig config = ServerConfig();
    config.AddInput("Pump", TBasicType::Bool, Object(config, {{9}, {2504, "Server"}}, 45, 5));
    TestNode node{config};
    Wire wire;
    ASSERT_TRUE(wire.Start());
    const int manager = ProgramOfHome("controlmgr", node.Home());
    ASSERT_NE(manager, 0);
    HeldProcess held{manager};
    ASSERT_TRUE(held);
    wire.SendAsdu("2D 01 06 00 01 00 05 00 00 01");
    ASSERT_TRUE(node.WaitForJournal("control command SET VALUE, point 1, value 1, type LEVEL"));
    node.Signal(kIecGate, TaskEvt::LogCfg);
    ASSERT_TRUE(node.WaitForJournal("ASDU 1: M objects 0, C objects 1"));
    // Before the command has ended in any way: the administrator ends the held control manager only later.
    const std::string journal = node.Journal();
    const std::size_t dumped = journal.find("ASDU 1: M objects 0, C objects 1");
    for (const char* end : {"Unable to send command", "No answer from the control manager", "is not carried out"}) {
        EXPECT_GT(journal.find(end), dumped) << end;
    }
}

// Nor does it hold up its master: while it waits, an interrogation is answered and a test frame confirmed, and the
// negative confirmation goes out once the wait has ended.
TEST(IecGate, AMasterIsServedWhileItsCommandWaitsForTheOutcome) {
    const Chain station{{9}, {2504, "Server"}};
    NodeConfig config = ServerConfig();
    config.AddInput("Pump", TBasicType::Bool, Object(config, station, 45, 5));
    const PointRecord& level = config.AddPoint("Level", TBasicType::Real);
    NodeConfig::Publish(level, Object(config, station, 13, 7));
    TestNode node{config};
    node.Write(level, 1.5);
    node.WaitCycles(2);
    Wire wire;
    ASSERT_TRUE(wire.Start());
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 00");
    const int manager = ProgramOfHome("controlmgr", node.Home());
    ASSERT_NE(manager, 0);
    HeldProcess held{manager};
    ASSERT_TRUE(held);

    wire.SendAsdu("2D 01 06 00 01 00 05 00 00 01");
    ASSERT_TRUE(node.WaitForJournal("control command SET VALUE, point 1, value 1, type LEVEL"));
    EXPECT_THAT(wire.Ask("64 01 06 00 01 00 00 00 00 14"), StartsWith("64 01 07")) << node.Journal();
    EXPECT_EQ(wire.Next(), "0D 01 14 00 01 00 07 00 00 00 00 C0 3F 00");
    EXPECT_THAT(wire.Next(), StartsWith("64 01 0A"));
    EXPECT_TRUE(wire.IsQuiet());
    EXPECT_EQ(wire.Next(), "2D 01 47 00 01 00 05 00 00 01") << node.Journal();
}

// A 101 master by hand: the frames it was answered, as hexadecimal text.
class SerialMaster {
public:
    explicit SerialMaster(const Pty& pty) : pty_{pty} {}

    // Once the station listens: what came before its port was open is dropped. A request for the link's status that
    // it was only slow to answer is answered before the reset, as the one that showed it listens.
    bool Reset() {
        const bool listens = WaitUntil([&] {
            pty_.Write(Hex(Framed("49 01")));
            return HexText(pty_.Read(5, Deadline{std::chrono::seconds{1}})) == Framed("0B 01");
        });
        if (!listens) return false;
        std::string answer = Ask("40 01");
        while (answer == Framed("0B 01")) answer = Next();
        return answer == Framed("00 01");
    }

    std::string Ask(std::string_view body) {
        pty_.Write(Hex(Framed(body)));
        return Next();
    }

    std::string Next() {
        std::vector<std::byte> frame = pty_.Read(1);
        if (frame == Hex("68")) {
            const std::vector<std::byte> head = pty_.Read(3);
            frame.insert(frame.end(), head.begin(), head.end());
            const std::vector<std::byte> rest = pty_.Read(std::to_integer<std::size_t>(head.front()) + 2);
            frame.insert(frame.end(), rest.begin(), rest.end());
        } else {
            const std::vector<std::byte> rest = pty_.Read(4);
            frame.insert(frame.end(), rest.begin(), rest.end());
        }
        return HexText(frame);
    }

    // Frame count bit toggled.
    std::string Send(std::string_view function, std::string_view rest = {}) {
        fcb_ = !fcb_;
        return Ask(StrPrintf("%X%s 01%s%s", fcb_ ? 7 : 5, function, rest.empty() ? "" : " ", rest));
    }

private:
    const Pty& pty_;
    bool fcb_ = false;
};

// Commands for points whose owner holds them up, here a control manager held still: each is acknowledged at once; the
// first is refused when the node gives up waiting for it, those behind it once they have waited 5 s for their turn,
// and none is carried out afterwards.
TEST(IecGate, SerialCommandsBehindOneHeldUpAreRefusedInTimeAndNeverCarriedOut) {
    const Pty pty;
    const Chain station{{2, pty.Path()}, {2501, 1}};
    NodeConfig config = ServerConfig();
    config.OwnNode().environment = "HangTime=60000";
    std::vector<const PointRecord*> pumps;
    for (const int address : {5, 6, 7}) {
        pumps.push_back(
            &config.AddInput(StrPrintf("Pump%d", address), TBasicType::Bool, Object(config, station, 45, address)));
    }
    TestNode node{config};
    SerialMaster master{pty};
    ASSERT_TRUE(master.Reset()) << node.Journal();
    const int manager = ProgramOfHome("controlmgr", node.Home());
    ASSERT_NE(manager, 0);
    HeldProcess held{manager};
    ASSERT_TRUE(held);

    const auto given = std::chrono::steady_clock::now();
    for (const char* address : {"05", "06", "07"}) {
        EXPECT_EQ(master.Send("3", StrPrintf("2D 01 06 01 %s 00 01", address)), Framed("00 01"));
    }
    std::vector<std::string> confirmations;
    std::vector<double> seconds;  // since the commands were given
    ASSERT_TRUE(WaitUntil([&] {
        const std::string answer = master.Send("B");
        if (answer == Framed("09 01")) return false;
        confirmations.push_back(answer);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - given).count());
        return confirmations.size() == 3;
    })) << testing::PrintToString(confirmations);
    EXPECT_THAT(confirmations,
                testing::ElementsAre(Framed("08 01 2D 01 47 01 06 00 01"), Framed("08 01 2D 01 47 01 07 00 01"),
                                     Framed("08 01 2D 01 47 01 05 00 01")));
    // The node waits 10 s for a command's outcome.
    EXPECT_THAT(seconds, testing::ElementsAre(testing::AllOf(testing::Ge(5), testing::Lt(8)),
                                              testing::AllOf(testing::Ge(5), testing::Lt(8)),
                                              testing::AllOf(testing::Ge(9.5), testing::Lt(15))));

    ASSERT_TRUE(held.Continue());
    node.WaitCycles(3);
    for (const PointRecord* pump : pumps) EXPECT_EQ(node.Value(*pump), 0);
    const std::string journal = node.Journal();
    EXPECT_EQ(journal.find("control command SET VALUE, point"), journal.rfind("control command SET VALUE, point"))
        << journal;
    EXPECT_NE(journal.find("ioa 7 refused: not begun within 5000 ms"), std::string::npos) << journal;
}

// On a 101 line the held station answers nothing, so that its master finds the link lost rather than being told by each
// poll that nothing has changed; once a task has its turns again, the master resets the link and gets the new value.
TEST(IecGate, AStationHeldUpAnswersNoPollOfItsSerialLine) {
    const Pty pty;
    NodeConfig config = ServerConfig(false);
    config.OwnNode().environment = "HangTime=5000";
    const PointRecord& level = config.AddPoint("Level", TBasicType::Real);
    NodeConfig::Publish(level, Object(config, {{2, pty.Path()}, {2501, 1}}, 13, 7));
    TestNode node{config};
    node.Write(level, 1.5);
    SerialMaster master{pty};
    ASSERT_TRUE(master.Reset()) << node.Journal();

    const int station = node.Task(kIecGate).processId;
    HeldThread held{station};
    if (held.Refused()) GTEST_SKIP() << "this machine lets no process trace another";
    ASSERT_TRUE(held);
    node.Write(level, 2.5);
    ASSERT_TRUE(node.WaitForJournal(StrPrintf("process %d, is LATE", station))) << node.Journal();
    pty.Write(Hex(Framed("7B 01")));
    EXPECT_EQ(HexText(pty.Read(1, Deadline{std::chrono::seconds{2}})), "") << node.Journal();

    ASSERT_TRUE(node.WaitForJournal(StrPrintf("process %d, is HUNG", station))) << node.Journal();
    held.Release();
    EXPECT_TRUE(WaitUntil([&] {
        return master.Reset() && WaitUntil([&] { return master.Send("B").find("00 00 20 40") != std::string::npos; },
                                           std::chrono::seconds{3});
    })) << node.Journal();
}

// The report of the moment a value loses its link, and every answer while it stays lost, say that it is only old.
TEST(IecGate, AValueThatLosesItsLinkGoesOutNotTopicalAtOnceAndInInterrogations) {
    LevelStation served{};
    ASSERT_NO_FATAL_FAILURE(served.Connect());
    [[maybe_unused]] auto& [config, level, node, wire] = served;

    node.Point(level).status.Set(PointStatus::NetError);
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 40") << node.Journal();
    EXPECT_THAT(wire.Ask("64 01 06 00 01 00 00 00 00 14"), StartsWith("64 01 07"));
    EXPECT_EQ(wire.Next(), "0D 01 14 00 01 00 07 00 00 00 00 C0 3F 40");
    EXPECT_THAT(wire.Next(), StartsWith("64 01 0A"));

    node.Point(level).status = kLostKeeperMark;
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 80");
    node.Point(level).status = {};
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 00");
}

// A station that the administrator has found late answers nothing that masters asked meanwhile, when it goes on, from
// what it held then; once it has its turns again it serves them with the values of the moment.
TEST(IecGate, WhatMastersAskedWhileTheTaskWasLateIsRefused) {
    LevelStation served{"HangTime=60000"};
    ASSERT_NO_FATAL_FAILURE(served.Connect());
    [[maybe_unused]] auto& [config, level, node, wire] = served;

    HeldProcess station{node.Task(kIecGate).processId};
    ASSERT_TRUE(station);
    ASSERT_TRUE(node.WaitForJournal("(ID 76), process")) << "found late";
    node.Write(level, 2.5);
    wire.SendAsdu("64 01 06 00 01 00 00 00 00 14");
    ASSERT_TRUE(station.Continue());
    // Refused, or the master sent away, as every master is while the task is found late.
    EXPECT_THAT(wire.Next(), testing::AnyOf(StartsWith("64 01 47"), Wire::kClosed)) << node.Journal();

    ASSERT_TRUE(node.WaitForJournal("(ID 76) is RESTORED"));
    Wire again;
    ASSERT_TRUE(again.Start()) << node.Journal();
    EXPECT_THAT(Interrogated(again),
                testing::Optional(testing::ElementsAre("0D 01 14 00 01 00 07 00 00 00 00 20 40 00")));
}

// A held administrator stands the whole cycle still: no task is late, and nothing renews what the station serves. Once
// the cycle has stood still longer than any healthy cycle can (3 s here), its masters are sent away and no new one is
// taken; once the cycle goes on, a master is served the values of the moment.
TEST(IecGate, AHeldAdministratorsMastersAreSentAwayUntilItsCycleGoesOn) {
    LevelStation served{"HangTime=1000"};
    ASSERT_NO_FATAL_FAILURE(served.Connect());
    [[maybe_unused]] auto& [config, level, node, wire] = served;

    const int administrator = node.Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    const Deadline sentAway{std::chrono::seconds{3 + 10}};
    EXPECT_EQ(wire.Next(), Wire::kClosed) << node.Journal();
    EXPECT_FALSE(sentAway.Passed());
    node.Write(level, 2.5);
    Wire refused;
    EXPECT_FALSE(refused.Start()) << node.Journal();

    ASSERT_TRUE(held.Continue());
    std::optional<std::vector<std::string>> interrogated;
    ASSERT_TRUE(WaitUntil([&] {
        Wire again;
        if (!again.Start()) return false;
        interrogated = Interrogated(again);
        return interrogated.has_value();
    })) << node.Journal();
    EXPECT_THAT(interrogated, testing::Optional(testing::ElementsAre("0D 01 14 00 01 00 07 00 00 00 00 20 40 00")));
}

// With its main thread held, the station would tell its masters of no change while it kept their link up, and a master
// that seldom interrogates would show the last values as the present ones. It sends them away, and takes none, until
// a task has its turns again.
TEST(IecGate, AStationHeldUpSendsItsMastersAwayUntilItHasItsTurnsAgain) {
    LevelStation served{"HangTime=5000"};
    ASSERT_NO_FATAL_FAILURE(served.Connect());
    [[maybe_unused]] auto& [config, level, node, wire] = served;

    // Long before the administrator ends the held task, which would close the connections too.
    const int station = node.Task(kIecGate).processId;
    HeldThread held{station};
    if (held.Refused()) GTEST_SKIP() << "this machine lets no process trace another";
    ASSERT_TRUE(held) << "the test may trace its node's tasks";
    node.Write(level, 2.5);
    EXPECT_EQ(wire.Next(), Wire::kClosed) << node.Journal();
    Wire again;
    EXPECT_FALSE(again.Start()) << node.Journal();
    EXPECT_EQ(node.Journal().find(StrPrintf("process %d, is HUNG", station)), std::string::npos) << node.Journal();

    ASSERT_TRUE(node.WaitForJournal(StrPrintf("process %d, is HUNG", station))) << node.Journal();
    held.Release();
    EXPECT_TRUE(WaitUntil([&] {
        Wire served;
        return served.Start() && served.Next() == "0D 01 03 00 01 00 07 00 00 00 00 20 40 00";
    })) << node.Journal();
}

// Nothing renews the values while the queue manager is down: they go out invalid, and come back with its first packet.
TEST(IecGate, ValuesAreInvalidWhileTheQueueManagerIsDown) {
    LevelStation served{};
    ASSERT_NO_FATAL_FAILURE(served.Connect());
    [[maybe_unused]] auto& [config, level, node, wire] = served;

    const Process queueManager = Process::Open(node.Task(kQueueBroker).processId);
    queueManager.Kill();
    ASSERT_TRUE(queueManager.WaitForEnd(kPatience));
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 80") << node.Journal();
    EXPECT_THAT(wire.Ask("64 01 06 00 01 00 00 00 00 14"), StartsWith("64 01 07"));
    EXPECT_EQ(wire.Next(), "0D 01 14 00 01 00 07 00 00 00 00 C0 3F 80");
    EXPECT_THAT(wire.Next(), StartsWith("64 01 0A"));

    // The administrator starts another in its place.
    EXPECT_EQ(wire.Next(), "0D 01 03 00 01 00 07 00 00 00 00 C0 3F 00") << node.Journal();
}

}  // namespace
}  // namespace velmora::iec60870
