// A whole node and a bare socket in place of its peer or of an old client.
#include <gmock/gmock.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "core/queues/link_packing.h"
#include "core/shm/cycle_limits.h"
#include "runtime/link/protocol/legacy_packets.h"
#include "runtime/link/protocol/node_packets.h"
#include "runtime/link/testing/bare_peer.h"
#include "runtime/link/testing/linked_nodes.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;

// Two of the previous generation's data requests.
constexpr std::string_view kSubscribe = "29000000 0000000000000000";
constexpr std::string_view kSynchronize = "34000000 0000000000000000";

// A data client of the node's gate once its request is answered, after as many tries as that takes: a cycle that
// falls between the connection and its request closes it.
std::optional<BarePeer> Served(std::string_view request) {
    std::optional<BarePeer> client;
    const bool answered = WaitUntil([&] {
        client.emplace(BarePeer::Calling(5436));
        client->Send(request);
        return client->Receive<LegacyPointsPacket>().type == 2003;
    });
    return answered ? std::move(client) : std::nullopt;
}

TEST(NodeSync, PeerCannotOverwriteTheNodesOwnPointsNorAnotherPeers) {
    NodeConfig project;
    project.AddNode(2).environment = "DataPort=9000\nEventPort=9001\nDirectPort=9002";
    project.AddNode(3).environment = "DataPort=9010\nEventPort=9011\nDirectPort=9012";
    const PointRecord& own = project.AddPoint("Own");
    PointRecord& foreign = project.AddPoint("Foreign");
    foreign.nodeNo = 2;
    PointRecord& third = project.AddPoint("Third");
    third.nodeNo = 3;
    const ListeningSocket listener = ListeningSocket::Listen({kLoopbackAddress, 9000});
    const ListeningSocket thirdListener = ListeningSocket::Listen({kLoopbackAddress, 9010});
    TestNode node{WithLinkTasks(project, 1)};
    node.Write(own, 1);

    const auto points = [&](int nodeNo, std::initializer_list<int> numbers, double value) {
        LinkPacketBuilder packet{LinkPacketType::Points};
        for (const int pointNo : numbers) packet.Add(pointNo, PointRuntime{45000, value, {}, TBasicType::Lreal});
        packet.Header().node = nodeNo;
        return packet;
    };
    const BarePeer thirdPeer = BarePeer::CalledAt(thirdListener);
    thirdPeer.Send(BytesOf(NodeStatePacket{.project = project.projectGuid}));
    thirdPeer.Send(points(3, {third.pointNo}, 5).Bytes());
    ASSERT_TRUE(node.WaitForValue(third, 5)) << node.Journal();

    const BarePeer peer = BarePeer::CalledAt(listener);
    peer.Send(BytesOf(NodeStatePacket{.project = project.projectGuid}));
    peer.Send(points(2, {0, own.pointNo, foreign.pointNo, third.pointNo, 1'000'000, -1}, 66).Bytes());

    ASSERT_TRUE(node.WaitForValue(foreign, 66)) << node.Journal();
    node.WaitCycles(2);
    EXPECT_EQ(node.Value(own), 1);
    EXPECT_NE(double{node.Shm().pointRuntime[0].value}, 66);
    EXPECT_EQ(node.Value(third), 5);
    EXPECT_TRUE(node.IsGood(third));
}

// A peer that has switched to a configuration with a new point first sends it before this node knows it: the archive
// keeps what its owner sent.
TEST(NodeSync, APointThatTheConfigurationLacksYetIsArchivedAsItsSenderSentIt) {
    NodeConfig project;
    project.AddNode(2).environment = "DataPort=9020\nEventPort=9021\nDirectPort=9022";
    PointRecord& known = project.AddPoint("Known");
    known.nodeNo = 2;
    const int newcomer = known.pointNo + 1;
    const ListeningSocket listener = ListeningSocket::Listen({kLoopbackAddress, 9020});
    TestNode node{WithLinkTasks(project, 1, "ArchiveMode=1")};

    const BarePeer peer = BarePeer::CalledAt(listener);
    peer.Send(BytesOf(NodeStatePacket{.project = project.projectGuid}));
    LinkPacketBuilder packet{LinkPacketType::Points};
    PointRuntime sent{45000, 12, {}, TBasicType::Lreal};
    sent.status.Set(PointStatus::Archive);
    packet.Add(known.pointNo, sent);
    packet.Add(newcomer, sent);
    packet.Header().node = 2;
    peer.Send(packet.Bytes());

    ASSERT_TRUE(node.WaitForValue(known, 12)) << node.Journal();
    const auto isArchived = [&] {
        const std::vector<ArchivedPoint> archived = ArchivedPoints(node.DataFolder() / "archive");
        return std::ranges::any_of(
            archived, [&](const ArchivedPoint& point) { return point.pointNo == newcomer && point.value == 12; });
    };
    EXPECT_TRUE(WaitUntil(isArchived)) << node.Journal();
}

// The line to a peer is opened anew, for the present state, only when the peer is given a point: one that loses a
// point keeps the connection, and its other values stay live.
TEST(NodeSync, APeerIsAskedAgainForThePresentStateOnlyWhenItIsGivenAPoint) {
    NodeConfig project;
    project.AddNode(2).environment = "DataPort=9030\nEventPort=9031\nDirectPort=9032";
    PointRecord& kept = project.AddPoint("Kept");
    kept.nodeNo = 2;
    PointRecord& moved = project.AddPoint("Moved");
    moved.nodeNo = 2;
    const ListeningSocket listener = ListeningSocket::Listen({kLoopbackAddress, 9030});
    TestNode node{WithLinkTasks(project, 1)};
    const BarePeer peer = BarePeer::CalledAt(listener);
    peer.Send(BytesOf(NodeStatePacket{.project = project.projectGuid}));
    const auto send = [&](double value) {
        LinkPacketBuilder packet{LinkPacketType::Points};
        packet.Add(kept.pointNo, PointRuntime{45000, value, {}, TBasicType::Lreal});
        packet.Header().node = 2;
        peer.Send(packet.Bytes());
        return node.WaitForValue(kept, value) && WaitUntil([&] { return node.IsGood(kept); });
    };
    ASSERT_TRUE(send(3)) << node.Journal();
    const auto reload = [&](int owner, std::string_view summary) {
        moved.nodeNo = owner;
        node.ClearJournal();
        node.Reload(WithLinkTasks(project, 1));
        return node.WaitForJournal(summary);
    };

    ASSERT_TRUE(reload(1, "SHM update: nodes 1, input points 1, output points 1")) << node.Journal();
    EXPECT_THAT(node.Journal(), Not(HasSubstr("Connection closed")));
    EXPECT_TRUE(send(4)) << node.Journal();

    ASSERT_TRUE(reload(2, "SHM update: nodes 1, input points 2, output points 0")) << node.Journal();
    const BarePeer again = BarePeer::CalledAt(listener);
    EXPECT_THAT(node.Journal(), HasSubstr("Connection closed"));
}

// A point put in the place of another under the same number shows nothing that the peer sent of the one before: the
// peer is asked for its present state on a new connection.
TEST(NodeSync, APointPutInThePlaceOfAnotherIsAskedForAnew) {
    NodeConfig project;
    project.AddNode(2).environment = "DataPort=9040\nEventPort=9041\nDirectPort=9042";
    PointRecord& point = project.AddPoint("Flow");
    point.nodeNo = 2;
    const ListeningSocket listener = ListeningSocket::Listen({kLoopbackAddress, 9040});
    TestNode node{WithLinkTasks(project, 1)};
    const auto send = [&](const BarePeer& peer, double value) {
        peer.Send(BytesOf(NodeStatePacket{.project = project.projectGuid}));
        LinkPacketBuilder packet{LinkPacketType::Points};
        packet.Add(point.pointNo, PointRuntime{45000, value, {}, TBasicType::Lreal});
        packet.Header().node = 2;
        peer.Send(packet.Bytes());
        return node.WaitForValue(point, value) && WaitUntil([&] { return node.IsGood(point); });
    };
    const BarePeer first = BarePeer::CalledAt(listener);
    ASSERT_TRUE(send(first, 3)) << node.Journal();

    point.pointId += 1000;
    point.pointName = "Pressure";
    node.ClearJournal();
    node.Reload(WithLinkTasks(project, 1));
    ASSERT_TRUE(node.WaitForJournal("SHM update: nodes 1, input points 1, output points 0")) << node.Journal();
    ASSERT_THAT(node.Journal(), HasSubstr("Connection closed"));
    const BarePeer again = BarePeer::CalledAt(listener);
    EXPECT_FALSE(node.IsGood(point)) << node.Journal();
    EXPECT_TRUE(send(again, 5)) << node.Journal();
}

TEST(LegacyGate, ServesPointsUnderTheirOldNumbersAndTakesCommands) {
    NodeConfig config;
    config.AddTask(kControlManagerKind, TaskGroup::Calc);
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    TaskRecord& gate = config.AddTask(42, TaskGroup::Serv);
    const auto channel = [&](int number) -> DeviceRecord& {
        return config.AddChain({{9}, {29, "Old"}, {151, number}}, DeviceGroup::DataServer);
    };
    const PointRecord& level = config.AddPoint("Level");
    NodeConfig::Publish(level, channel(300));
    const PointRecord& setpoint = config.AddInput("Setpoint", TBasicType::Lreal, channel(301));
    TestNode node{config};
    node.Write(level, 42);
    node.Point(level).status = PointStatus::IoDisabled | PointStatus::NetError | PointStatus::H;
    node.WaitCycles(2);

    // A cycle that falls between the connection and its request closes it.
    LegacyPointsPacket head;
    LegacyPointRecord record;
    const auto ask = [&] {
        return WaitUntil([&] {
            const BarePeer client = BarePeer::Calling(5436);
            client.Send("34000000 0000000000000000");
            head = client.Receive<LegacyPointsPacket>();
            record = client.Receive<LegacyPointRecord>();
            return head.type == 2003;
        });
    };
    ASSERT_TRUE(ask());
    EXPECT_EQ(HexText(BytesOf(head).subspan(12)), "01 00 00 00 01 00 00 00 16 00 00 00");
    EXPECT_EQ(HexText(BytesOf(record).first(14)), HexText(Hex("2C01 84000000 0000000000004540")));
    // The clients know no bit for a lost link: its last value shows as an I/O error, never as good.
    node.Point(level).status = PointStatus::NetError;
    node.WaitCycles(2);
    ASSERT_TRUE(ask());
    EXPECT_EQ(HexText(BytesOf(record).first(6)), HexText(Hex("2C01 80000000")));

    const BarePeer commander = BarePeer::Calling(7721);
    commander.Send("0404 02000000 2D010000 0000000000001C40");
    EXPECT_TRUE(node.WaitForValue(setpoint, 7)) << node.Journal();

    // Options that change nothing of the server rebuild nothing, and it still tells what it holds.
    gate.options = "Unused=1";
    node.ClearJournal();
    node.Reload(config);
    EXPECT_TRUE(node.WaitForJournal("SHM update: input points 1, output 1, disabled 0, lines 1")) << node.Journal();
    EXPECT_THAT(node.Journal(), Not(HasSubstr("Line Old is already opened")));
}

// The values come from the queue that the cycle fills: while the administrator is held the last of them would pass for
// the present ones. A subscribed client is sent away once the cycle has stood for longer than a healthy one can, a
// client that asks for the present values gets none, and both are served again once it goes on. The control line stays.
TEST(LegacyGate, ServesNoValuesWhileTheAdministratorIsHeld) {
    NodeConfig config;
    config.OwnNode().environment = "HangTime=1000";
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    config.AddTask(42, TaskGroup::Serv);
    config.AddTask(kControlManagerKind, TaskGroup::Calc);
    const PointRecord& level = config.AddPoint("Level");
    NodeConfig::Publish(level, config.AddChain({{9}, {29, "Old"}, {151, 300}}, DeviceGroup::DataServer));
    const PointRecord& setpoint = config.AddInput(
        "Setpoint", TBasicType::Lreal, config.AddChain({{9}, {29, "Old"}, {151, 301}}, DeviceGroup::DataServer));
    TestNode node{config};
    node.Write(level, 42);
    node.WaitCycles(2);
    const BarePeer commander = BarePeer::Calling(7721);
    const std::optional<BarePeer> subscribed = Served(kSubscribe);
    ASSERT_TRUE(subscribed) << node.Journal();

    const auto longest = std::chrono::milliseconds{LongestCycleStandstill(node.Shm())};
    const int administrator = node.Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    EXPECT_TRUE(subscribed->WaitUntilClosed(longest + kPatience)) << node.Journal();
    const BarePeer asking = BarePeer::Calling(5436);
    asking.Send(kSynchronize);
    EXPECT_EQ(asking.Receive(1), "") << node.Journal();
    EXPECT_TRUE(asking.WaitUntilClosed()) << node.Journal();
    // A command is refused meanwhile, not carried out late; its line stays and takes the next once the cycle goes on.
    commander.Send("0404 02000000 2D010000 0000000000001440");
    EXPECT_TRUE(node.WaitForJournal("Command for point " + std::to_string(setpoint.pointNo) + " is not carried out"))
        << node.Journal();

    ASSERT_TRUE(held.Continue());
    const std::optional<BarePeer> again = Served(kSynchronize);
    ASSERT_TRUE(again) << node.Journal();
    EXPECT_EQ(HexText(BytesOf(again->Receive<LegacyPointRecord>()).first(14)),
              HexText(Hex("2C01 00000000 0000000000004540")));
    commander.Send("0404 02000000 2D010000 0000000000001C40");
    EXPECT_TRUE(node.WaitForValue(setpoint, 7)) << node.Journal();
}

// The old clients read a BOOL's value in a status bit that no record holds: the gate takes it from the packed point.
TEST(LegacyGate, ServesABoolsValueInItsStatus) {
    NodeConfig config;
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    config.AddTask(42, TaskGroup::Serv);
    const PointRecord& valve = config.AddPoint("Valve", TBasicType::Bool);
    NodeConfig::Publish(valve, config.AddChain({{9}, {29, "Old"}, {151, 300}}, DeviceGroup::DataServer));
    TestNode node{config};
    for (const int value : {1, 0}) {
        node.Write(valve, value);
        node.WaitCycles(2);
        const std::optional<BarePeer> client = Served(kSynchronize);
        ASSERT_TRUE(client) << node.Journal();
        const auto record = client->Receive<LegacyPointRecord>();
        EXPECT_EQ(record.number, 300);
        EXPECT_EQ(PointStatusWord{record.status}.Has(PointStatus::BoolValue), value == 1) << "value " << value;
        EXPECT_FALSE(node.Status(valve).Has(PointStatus::BoolValue));
    }
}

// Nothing renews the values while the queue manager is down: a subscribed client is sent away, as it would be after
// a break, and is served again once another has taken its place.
TEST(LegacyGate, ServesNoValuesWhileTheQueueManagerIsDown) {
    NodeConfig config;
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    config.AddTask(42, TaskGroup::Serv);
    const PointRecord& level = config.AddPoint("Level");
    NodeConfig::Publish(level, config.AddChain({{9}, {29, "Old"}, {151, 300}}, DeviceGroup::DataServer));
    TestNode node{config};
    node.Write(level, 42);
    node.WaitCycles(2);
    const std::optional<BarePeer> subscribed = Served(kSubscribe);
    ASSERT_TRUE(subscribed) << node.Journal();

    const Process queueManager = Process::Open(node.Task(kQueueBrokerKind).processId);
    queueManager.Kill();
    ASSERT_TRUE(queueManager.WaitForEnd(kPatience));
    EXPECT_TRUE(subscribed->WaitUntilClosed()) << node.Journal();

    // The administrator starts another in its place.
    const std::optional<BarePeer> again = Served(kSynchronize);
    ASSERT_TRUE(again) << node.Journal();
    EXPECT_EQ(HexText(BytesOf(again->Receive<LegacyPointRecord>()).first(14)),
              HexText(Hex("2C01 00000000 0000000000004540")));
}

// One that is left down (`-r`) is the sharper case: once the cycle has gone on without it, nothing but the queue
// manager's absence keeps a client that asks for the present values from being served.
TEST(LegacyGate, ServesNoValuesWhileTheCycleGoesOnWithoutTheQueueManager) {
    NodeConfig config;
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    config.AddTask(42, TaskGroup::Serv);
    const PointRecord& level = config.AddPoint("Level");
    NodeConfig::Publish(level, config.AddChain({{9}, {29, "Old"}, {151, 300}}, DeviceGroup::DataServer));
    TestNodeOptions options;
    options.adminArguments = {"-r"};
    TestNode node{config, options};
    node.Write(level, 42);
    node.WaitCycles(2);
    ASSERT_TRUE(Served(kSynchronize)) << node.Journal();

    const Process queueManager = Process::Open(node.Task(kQueueBrokerKind).processId);
    queueManager.Kill();
    ASSERT_TRUE(queueManager.WaitForEnd(kPatience));
    ASSERT_TRUE(node.WaitForJournal("(ID " + std::to_string(kQueueBrokerKind) + ") is not restarted"))
        << node.Journal();
    // A turn that had begun before the queue manager went down may still change the gate's status; the pass that opens
    // the turn after it has found the queue manager down, however late the turns come.
    for (int turn = 0; turn < 2; ++turn) {
        const std::int32_t lastTurn = node.Task(42).statusCycle;
        ASSERT_TRUE(WaitUntil([&] { return node.Task(42).statusCycle != lastTurn; })) << node.Journal();
    }
    const BarePeer asking = BarePeer::Calling(5436);
    asking.Send(kSynchronize);
    EXPECT_EQ(asking.Receive(1), "") << node.Journal();
    EXPECT_TRUE(asking.WaitUntilClosed()) << node.Journal();
}

// A command waits for its outcome, for another node's point up to seconds; here the control manager is held still,
// which keeps it waiting as a silent peer would. The task's own work goes on meanwhile: its dump, which takes the
// lock of the commands, comes at once.
TEST(LegacyGate, ACommandWaitingForItsOutcomeHoldsUpNotTheTask) {
    NodeConfig config;
    config.AddTask(kControlManagerKind, TaskGroup::Calc);
    config.AddTask(kQueueBrokerKind, TaskGroup::Link);
    config.AddTask(42, TaskGroup::Serv);
    config.AddInput("Setpoint", TBasicType::Lreal,
                    config.AddChain({{9}, {29, "Old"}, {151, 301}}, DeviceGroup::DataServer));
    TestNode node{config};
    const int manager = ProgramOfHome("controlmgr", node.Home());
    ASSERT_NE(manager, 0);
    HeldProcess held{manager};
    ASSERT_TRUE(held);
    const BarePeer commander = BarePeer::Calling(7721);
    commander.Send("0404 02000000 2D010000 0000000000001C40");
    ASSERT_TRUE(node.WaitForJournal("control command SET VALUE, point 1, value 7, type LEVEL")) << node.Journal();
    node.Signal(42, TaskEvt::LogCfg);
    ASSERT_TRUE(node.WaitForJournal("line Old, point 301"));
    // Before the command has ended in any way: the administrator ends the held control manager only later.
    const std::string journal = node.Journal();
    const std::size_t dumped = journal.find("line Old, point 301");
    for (const char* end : {"Unable to send command", "No answer from the control manager", "is not carried out"}) {
        EXPECT_GT(journal.find(end), dumped) << end;
    }
}

}  // namespace
}  // namespace velmora
