// The real program, with commands sent through the DIRECT queue.
#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "core/queues/direct_queue.h"
#include "core/time/date_time.h"
#include "runtime/link/protocol/node_packets.h"
#include "runtime/link/testing/bare_peer.h"
#include "runtime/tasks/testing/stepped_node.h"

namespace velmora {
namespace {

using testing::HasSubstr;

constexpr int kBroker = 2;
constexpr int kManager = 57;

class ControlMgr : public testing::Test {
protected:
    ControlMgr() {
        node.List(kBroker, "queuebroker");
        node.List(kManager, "controlmgr", "ImpulseTime=0\r\nImpulseReset=0");
        node.AddPoint(1).startValue = 7;
        node.AddPoint(2);
        manager = &node.Start(kManager, {"controlmgr", "-g7"});  // the commands taken are journalled
        EXPECT_EQ(DirectOpenQueue(node.Shm(), kMqVersion, queue), 0);
    }

    // Commands are taken in order, so once a last one is in the journal all before it are pending.
    void Taken() {
        DirectSendMsg(queue, {.code = DirectCommandCode{++marks}});
        ASSERT_TRUE(node.WaitForJournal(StrPrintf("Unknown command 0x%04X from DIRECT queue, ignored", marks)));
    }

    void Turn() {
        Taken();
        node.Work(kManager);
    }

    // A SET VALUE LEVEL of point 2 sent as a request from a thread of its own; the outcome, or 0 when none came.
    std::future<DirectResult> Request(double value, int waitMs = kDirectReplyWaitMs) {
        return std::async(std::launch::async, [this, value, waitMs] {
            MqQueue own;
            DirectOutcome outcome;
            const DirectCommand command{
                .code = DirectCommandCode::SetValue, .mode = kDirectLevel, .number = 2, .value = value};
            const bool answered =
                DirectOpenQueue(node.Shm(), kMqVersion, own) == 0 && DirectRequest(own, command, outcome, waitMs) == 1;
            DirectCloseQueue(own);
            return answered ? outcome.result : DirectResult{};
        });
    }

    SteppedNode node;
    ChildProcess* manager = nullptr;
    MqQueue queue;
    int marks = 0;
};

TEST_F(ControlMgr, ExecutesLevelsImpulsesAndStatusInItsTurn) {
    DirectSetValue(queue, 1, 1, kDirectImpulse);
    DirectSetValue(queue, 2, 42, kDirectLevel);
    DirectSetStatus(queue, 2, PointStatus::Masked, kDirectStatusSet);
    Turn();
    EXPECT_EQ(double{node.Point(1).value}, 1);
    EXPECT_EQ(double{node.Point(2).value}, 42);
    EXPECT_EQ(node.Point(2).status, PointStatus::Masked);
    Turn();
    EXPECT_EQ(double{node.Point(1).value}, 7);
}

// A sender hears "taken" from the turn that carries its command out. A node whose cycle stands, its administrator
// gone, would take what it carries out late or never: it refuses it, and gives up what it holds.
TEST_F(ControlMgr, RefusesACommandWhileTheWorkCycleStandsAndSaysSo) {
    auto first = Request(1);
    ASSERT_TRUE(node.WaitForJournal("value 1, type LEVEL\n"));
    Turn();
    EXPECT_EQ(first.get(), DirectResult::Taken);
    const auto worked = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() > worked + std::chrono::seconds{2}; }));
    EXPECT_EQ(Request(2).get(), DirectResult::Refused);
    EXPECT_TRUE(node.WaitForJournal("value 2, type LEVEL: Ignored, the work cycle does not run"));
    Turn();
    auto third = Request(3);
    ASSERT_TRUE(node.WaitForJournal("value 3, type LEVEL\n"));
    Turn();
    EXPECT_EQ(third.get(), DirectResult::Taken);
    EXPECT_EQ(double{node.Point(2).value}, 3);
}

// A switch to a new configuration holds the turns up while the tasks take it in, on a busy computer for seconds: a
// command that comes meanwhile waits for the turn after it.
TEST_F(ControlMgr, ACommandDuringALongSwitchInIsCarriedOutByTheTurnAfterIt) {
    Turn();
    node.Shm().header->cycleState = CycleState::Config;
    node.Switch(kManager, {});
    const auto worked = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() > worked + std::chrono::seconds{2}; }));
    auto waiting = Request(4);
    ASSERT_TRUE(node.WaitForJournal("value 4, type LEVEL\n"));
    node.Shm().header->cycleState = CycleState::Pause;
    Turn();
    EXPECT_EQ(waiting.get(), DirectResult::Taken) << node.JournalText();
    EXPECT_EQ(double{node.Point(2).value}, 4);
}

// The administrator killed between the command's arrival and its turn: the sender hears it is not carried out.
TEST_F(ControlMgr, ACommandWhoseTurnNeverComesIsReportedNotCarriedOut) {
    Turn();
    auto waiting = Request(5);
    ASSERT_TRUE(node.WaitForJournal("value 5, type LEVEL\n"));
    node.KillAdministrator();
    EXPECT_EQ(waiting.get(), DirectResult::Refused);
    EXPECT_TRUE(node.WaitForJournal("1 commands are not carried out, the work cycle does not run"));
    EXPECT_EQ(double{node.Point(2).value}, 0);
}

// A slow cycle that stands for longer than the sender waits, yet not so long that it counts as stopped: the sender
// stops waiting, and the turn that comes at last does not carry the command out.
TEST_F(ControlMgr, ACommandWhoseSenderHasStoppedWaitingIsNotCarriedOutByALateTurn) {
    node.Shm().header->cycleSize = 4000;
    Turn();
    auto waiting = Request(5);
    ASSERT_TRUE(node.WaitForJournal("value 5, type LEVEL\n"));
    EXPECT_EQ(waiting.get(), DirectResult{}) << "no outcome within the sender's wait";
    Turn();
    EXPECT_TRUE(node.WaitForJournal("1 commands are not carried out, they waited for their turn longer than 5000 ms"));
    EXPECT_EQ(double{node.Point(2).value}, 0);
}

// A peer's command that reaches its turn late lives only until the peer's deadline, as the peer gives up waiting a
// second later: the turn after the deadline does not carry it out, and tells the peer so.
TEST_F(ControlMgr, APeersCommandIsNotCarriedOutByATurnAfterThePeersDeadline) {
    node.Shm().header->cycleSize = 4000;
    Turn();
    const BarePeer peer = BarePeer::Calling(8712);
    peer.Send("3C000000 0C000000 09000000");
    EXPECT_EQ(int{peer.Receive<NodeStatePacket>().protocol}, 9);
    const double deadline = DtIncDateTime(DtGetUtcTime(), 2000);
    peer.Send(BytesOf(
        NodeOrderPacket{.command = {.code = DirectCommandCode::SetValue, .mode = kDirectLevel, .number = 2, .value = 6},
                        .ticket = 1,
                        .deadline = deadline}));
    EXPECT_EQ(peer.Receive(16), "E0 07 00 00 10 00 00 00 01 00 00 00 03 00 00 00");
    peer.Send(BytesOf(NodeCommitPacket{.ticket = 1}));
    ASSERT_TRUE(node.WaitForJournal("value 6, type LEVEL\n"));
    ASSERT_TRUE(WaitUntil([&] { return DtGetUtcTime() > deadline; }));
    Turn();
    EXPECT_EQ(peer.Receive(16), "E0 07 00 00 10 00 00 00 01 00 00 00 00 00 00 00");
    EXPECT_EQ(double{node.Point(2).value}, 0);
    EXPECT_TRUE(
        node.WaitForJournal("1 commands are not carried out, they waited for their turn longer than 5000 ms or "
                            "past their sender's deadline"));
}

// The sender says how long it waits: one that is to wait less than the command's usual life (as does one whose
// request lay long in the queue) is not left to find its command carried out once it has given up. The earlier
// command for the point, which the value replaced, is not carried out either, and its sender hears so.
TEST_F(ControlMgr, ACommandIsNotCarriedOutAfterItsSenderHasStoppedWaiting) {
    node.Shm().header->cycleSize = 4000;
    Turn();
    auto replaced = Request(4);
    ASSERT_TRUE(node.WaitForJournal("value 4, type LEVEL\n"));
    auto waiting = Request(5, 2000);
    ASSERT_TRUE(node.WaitForJournal("value 5, type LEVEL\n"));
    EXPECT_EQ(waiting.get(), DirectResult{}) << "no outcome within the sender's wait";
    Turn();
    EXPECT_EQ(double{node.Point(2).value}, 0);
    EXPECT_EQ(replaced.get(), DirectResult::Refused);
    EXPECT_TRUE(node.WaitForJournal("1 commands are not carried out"));
    EXPECT_EQ(Request(6, 400).get(), DirectResult::Refused);
    EXPECT_TRUE(node.WaitForJournal("value 6, type LEVEL: Ignored, it came after its deadline"));
}

TEST_F(ControlMgr, APointOutsideTheTableIsJournalledAndChangesNothing) {
    const auto table = std::as_bytes(node.Shm().pointRuntime);
    const std::vector before(table.begin(), table.end());
    for (const int pointNo : {0, -1, 50}) DirectSetValue(queue, pointNo, 1, kDirectLevel);
    DirectSetStatus(queue, 50, PointStatus::Masked, kDirectStatusSet);
    DirectAckEvent(queue, 50, 1, 0);
    Turn();
    EXPECT_TRUE(std::ranges::equal(before, table));
    // The manager's network thread journals its start whenever it gets there, so only the commands' lines are compared.
    std::vector<std::string> commands;
    std::istringstream journal{node.JournalText()};
    for (std::string line; std::getline(journal, line);) {
        if (line.starts_with("DIRECT: control command")) commands.push_back(line);
    }
    EXPECT_THAT(commands, testing::ElementsAre("DIRECT: control command SET VALUE: Ignored, invalid point (0)",
                                               "DIRECT: control command SET VALUE: Ignored, invalid point (-1)",
                                               "DIRECT: control command SET VALUE: Ignored, invalid point (50)",
                                               "DIRECT: control command SET STATUS ignored: Invalid point (50)",
                                               "DIRECT: control command ACK EVENT ignored: Invalid event (50)"));
}

TEST_F(ControlMgr, AcknowledgesAnEventOnlyWithItsCurrentCookie) {
    node.AddEvent(1, EventType::Analog, 1,
                  {{.conditionType = ConditionType::GE, .flags = ConditionFlags::AckRequired, .limitValue = 5}});
    const EventRuntime& event = node.Shm().eventRuntime[1];
    node.Start(kBroker, {"queuebroker"});
    const auto setSource = [&](double value) {
        DirectSetValue(queue, 1, value, kDirectLevel);
        Turn();
        node.Work(kBroker);
    };
    setSource(5);
    const int oldCookie = event.ackCookie;
    setSource(0);
    setSource(6);

    DirectAckEvent(queue, 1, 3, oldCookie);
    Turn();
    EXPECT_FALSE(event.state.Has(EventState::Acknowledged));
    EXPECT_THAT(node.JournalText(), HasSubstr("Ignored, acknowledgement of old event"));

    DirectAckEvent(queue, 1, 3, event.ackCookie);
    setSource(8);  // a point and an event of one number, in one turn
    EXPECT_TRUE(event.state.Has(EventState::Acknowledged));
    EXPECT_EQ(event.changeMask, EventChangeMask::Acknowledged);
    EXPECT_EQ(int{event.ackUserNo}, 3);
    EXPECT_EQ(double{node.Point(1).value}, 8);
}

TEST_F(ControlMgr, AStreamOfCommandsDelaysNeitherWorkNorStop) {
    const std::jthread flood{[&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            if (DirectSetValue(queue, 2, 1, kDirectLevel) <= 0) std::this_thread::yield();
        }
    }};
    ASSERT_TRUE(WaitUntil([&] {
        node.Work(kManager);
        return node.Point(2).value == 1;
    }));
    node.Send(kManager, TaskEvt::Stop);
    EXPECT_EQ(manager->Wait(), 0);
}

}  // namespace
}  // namespace velmora
