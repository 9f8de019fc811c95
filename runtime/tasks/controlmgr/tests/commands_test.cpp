// Intake and execution, with the ticks and the clock in the test's hands.
#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <future>
#include <limits>

#include "core/time/date_time.h"
#include "runtime/link/protocol/node_packets.h"
#include "runtime/tasks/controlmgr/command_intake.h"
#include "runtime/tasks/testing/stepped_node.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/log_capture.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Code = DirectCommandCode;

class Commands : public testing::Test {
protected:
    Commands() {
        node.AddPoint(1).startValue = 7;
        node.AddPoint(2);
    }

    bool Value(int pointNo, double value, int mode) {
        return intake.FromQueue({.code = Code::SetValue, .mode = mode, .number = pointNo, .value = value});
    }

    bool Status(int pointNo, PointStatusWord mask, int mode) {
        return intake.FromQueue({.code = Code::SetStatus, .mode = mode, .number = pointNo, .statusMask = mask.Bits()});
    }

    // The value of point 1 after a turn, with a '*' while its impulse runs.
    std::string TurnAt(std::uint32_t tick) {
        pending.Execute(tick);
        const bool running = node.Point(1).status.Has(kImpulseRunning);
        EXPECT_EQ(node.Point(0).status.Has(kSystemPointImpulse), running);
        return StrPrintf("%g%s", double{node.Point(1).value}, running ? "*" : "");
    }

    SteppedNode node;
    LogCapture log;
    std::uint32_t arrival = 0;  // the tick at which a command arrives
    PendingCommands pending{node.Shm(), [this] { return arrival; }};
    std::vector<std::pair<int, int>> redirected;  // node and mode
    CommandIntake::Reply redirectedReply;
    testing::MockFunction<int(double)> setClock;
    CommandIntake intake{node.Shm(), pending,
                         [this](int nodeNo, DirectCommand command, CommandIntake::Reply reply, double) {
                             redirected.emplace_back(nodeNo, int{command.mode});
                             redirectedReply = std::move(reply);
                         },
                         setClock.AsStdFunction()};
};

TEST_F(Commands, AnImpulseHoldsItsValueAndThenTheStartValueAlsoAcrossTheWrapOfTheTicks) {
    pending.SetTimes(ReadCommandTimes("ImpulseTime=-4", 500));
    const std::uint32_t start = 0xFFFFFF00;
    arrival = start;
    Value(1, 1, kDirectImpulse);
    EXPECT_EQ(double{node.Point(1).value}, 0);
    EXPECT_EQ(TurnAt(start), "1*");
    Value(1, 2, kDirectImpulse);  // does not start it again
    EXPECT_EQ(TurnAt(start + 1999), "1*");
    EXPECT_EQ(TurnAt(start + 2000), "7*");
    EXPECT_EQ(TurnAt(start + 2999), "7*");
    EXPECT_EQ(TurnAt(start + 3000), "7");
}

TEST_F(Commands, ALevelAbortsAnImpulse) {
    Value(1, 1, kDirectImpulse);
    TurnAt(0);
    Value(1, 5, kDirectLevel);
    EXPECT_EQ(TurnAt(100), "5");
    EXPECT_EQ(TurnAt(5000), "5");
}

TEST_F(Commands, ThoseForAReplacedPointOrEventAreDropped) {
    node.AddEvent(1, EventType::User, 1, {});
    Value(1, 1, kDirectImpulse);
    TurnAt(0);
    Value(2, 9, kDirectLevel);
    intake.FromQueue({.code = Code::AckEvent, .number = 1});
    node.Shm().points[1].pointId = node.Shm().events[1].eventId = 99;
    EXPECT_EQ(pending.DropStale(), 1) << "the acknowledgement; the impulse had begun";

    EXPECT_EQ(TurnAt(5000), "1");
    EXPECT_EQ(double{node.Point(2).value}, 9);
    EXPECT_TRUE(node.Shm().eventRuntime[1].state.Empty());
}

TEST_F(Commands, StatusCommandsCombineAndSimulationClearsTheFaults) {
    node.Shm().points[2].statFalseClr = InvalidRule::IoError;
    node.Point(2).status = PointStatus::IoError | PointStatus::Invalid | PointStatus::Write | PointStatus::H;
    Status(2, PointStatus::Test | PointStatus::Simulated, kDirectStatusSet);
    Status(2, PointStatus::Test, kDirectStatusClear | kDirectFromMaster);
    EXPECT_FALSE(Status(2, PointStatus::Masked, kDirectStatusNew));
    pending.Execute(0);
    EXPECT_EQ(node.Point(2).status.Bits(), (PointStatus::Simulated | PointStatus::H).Bits());

    EXPECT_FALSE(Value(2, 1, kDirectLevel | kDirectFromMaster));
    EXPECT_THAT(log.Text(), HasSubstr("point 2, value 1, type LEVEL: Ignored due to EMUL point mode"));
    EXPECT_TRUE(Value(2, 1, kDirectLevel));
    EXPECT_FALSE(Value(2, 1, 3));
}

TEST_F(Commands, AValueTakesThePointTypeAndOneThatItCannotHoldIsRefused) {
    node.Shm().points[2].daType = TBasicType::Int;
    EXPECT_TRUE(Value(2, 5.5, kDirectLevel));
    pending.Execute(0);
    EXPECT_EQ(double{node.Point(2).value}, 6);

    EXPECT_FALSE(Value(2, 70000.7, kDirectLevel));
    EXPECT_FALSE(Value(2, std::numeric_limits<double>::quiet_NaN(), kDirectImpulse));
    pending.Execute(100);
    EXPECT_EQ(double{node.Point(2).value}, 6);
    EXPECT_THAT(log.Text(), HasSubstr("DIRECT: control command SET VALUE, point 2, value 70000.7, type LEVEL: "
                                      "Ignored, value out of range of the point type (4)\n"));
}

TEST_F(Commands, WriteLastsOneTurnAndCalibrationUntilItTimesOut) {
    Status(2, PointStatus::Write | PointStatus::Calibration, kDirectStatusSet);
    pending.Execute(1000);
    EXPECT_EQ(node.Point(2).status, PointStatus::Write | PointStatus::Calibration);
    for (const std::uint32_t tick : {60999U, 61000U}) {
        pending.Execute(tick);
        EXPECT_EQ(node.Point(2).status, PointStatus::Calibration);
    }
    pending.Execute(61100);  // judges by the turn before it
    EXPECT_TRUE(node.Point(2).status.Empty());
}

TEST_F(Commands, ThoseOfAnotherNodeAreRedirectedUnchanged) {
    node.Shm().points[2].nodeNo = 3;
    node.AddEvent(1, EventType::User, 1, {}).nodeNo = 4;
    Value(2, 1, kDirectLevel | kDirectFromMaster);
    Status(2, PointStatus::Masked, kDirectStatusSet);
    intake.FromQueue({.code = Code::AckEvent, .mode = 9, .number = 1});
    pending.Execute(0);
    EXPECT_THAT(redirected, ElementsAre(std::pair{3, 0x102}, std::pair{3, 1}, std::pair{4, 9}));
    EXPECT_EQ(double{node.Point(2).value}, 0);
}

// A refusal is told at once, the owner's answer for another node's point through the redirect, and "taken" only by
// the turn that carries the command out; each once.
TEST_F(Commands, ASenderThatAsksIsToldOnceHowItsCommandEnded) {
    node.Shm().points[2].nodeNo = 3;
    std::vector<DirectResult> told;
    const CommandIntake::Reply reply = [&](const DirectOutcome& outcome) { told.push_back(outcome.result); };
    const auto give = [&](int pointNo, int mode) {
        return intake.FromQueue({.code = Code::SetValue, .mode = mode, .number = pointNo, .value = 1}, reply);
    };
    EXPECT_TRUE(give(1, kDirectLevel));
    EXPECT_FALSE(give(1, 7));
    EXPECT_FALSE(give(99, kDirectLevel));
    EXPECT_FALSE(intake.FromQueue({.code = Code{4444}}, reply));
    EXPECT_THAT(told, ElementsAre(DirectResult::Refused, DirectResult::Refused, DirectResult::Refused));
    TurnAt(0);
    TurnAt(100);
    EXPECT_THAT(told,
                ElementsAre(DirectResult::Refused, DirectResult::Refused, DirectResult::Refused, DirectResult::Taken));

    told.clear();
    EXPECT_TRUE(give(2, kDirectLevel));
    EXPECT_TRUE(told.empty());
    ASSERT_TRUE(redirectedReply);
    redirectedReply({.result = DirectResult::NotConfirmed, .nodeNo = 3});
    EXPECT_THAT(told, ElementsAre(DirectResult::NotConfirmed));
}

// What no turn has carried out is given up when the cycle stops, and no later turn carries it out; nor is an
// acknowledgement of an event that has fired again, or a command for a point that a new configuration replaced.
TEST_F(Commands, ACommandGivenUpOrDroppedIsToldNotCarriedOutAndStaysSo) {
    node.AddEvent(1, EventType::User, 1, {});
    std::vector<std::pair<int, bool>> told;  // tag, carried out
    const auto waiter = [&](int tag) { return [&told, tag](bool carriedOut) { told.emplace_back(tag, carriedOut); }; };

    pending.PostValue(1, ValueMode::Impulse, 3, waiter(1));
    EXPECT_EQ(TurnAt(0), "3*");
    pending.PostValue(1, ValueMode::Level, 5, waiter(2));
    pending.PostStatus(2, StatusMode::Set, PointStatus::Masked, waiter(3));
    pending.PostAcknowledgement(1, 1, node.Shm().eventRuntime[1].ackCookie, waiter(4));
    EXPECT_EQ(pending.Withdraw(), 3);
    EXPECT_EQ(TurnAt(100), "3*") << "the impulse runs on, the level is not set";
    EXPECT_TRUE(node.Point(2).status.Empty());
    EXPECT_TRUE(node.Shm().eventRuntime[1].state.Empty());

    pending.PostAcknowledgement(1, 1, node.Shm().eventRuntime[1].ackCookie + 1, waiter(5));
    pending.PostValue(2, ValueMode::Level, 9, waiter(6));
    node.Shm().points[2].pointId = 99;
    EXPECT_EQ(pending.DropStale(), 1);
    TurnAt(200);
    EXPECT_EQ(double{node.Point(2).value}, 0);

    pending.Close();
    pending.PostValue(1, ValueMode::Level, 8, waiter(7));
    EXPECT_THAT(told, ElementsAre(std::pair{1, true}, std::pair{2, false}, std::pair{3, false}, std::pair{4, false},
                                  std::pair{6, false}, std::pair{5, false}, std::pair{7, false}));
}

// A command lives 5 s from its arrival, less than its sender waits: a turn that comes later gives it up and tells its
// sender so, and it is never carried out; an impulse that has begun runs on.
TEST_F(Commands, ACommandThatWaitedLongerThanItsLifetimeIsGivenUpAndNeverCarriedOut) {
    node.AddEvent(1, EventType::User, 1, {});
    // The first turn, before which commands wait longer.
    pending.Execute(0);
    std::vector<std::pair<int, bool>> told;  // tag, carried out
    const auto waiter = [&](int tag) { return [&told, tag](bool carriedOut) { told.emplace_back(tag, carriedOut); }; };

    arrival = 1000;
    pending.PostValue(1, ValueMode::Level, 5, waiter(1));
    pending.PostStatus(2, StatusMode::Set, PointStatus::Masked, waiter(2));
    arrival = 2000;
    pending.PostStatus(2, StatusMode::Set, PointStatus::Test, waiter(3));  // lives as long as the one it joins
    pending.PostAcknowledgement(1, 1, node.Shm().eventRuntime[1].ackCookie, waiter(4));
    pending.PostValue(2, ValueMode::Impulse, 4, waiter(5));
    pending.Execute(6001);
    EXPECT_EQ(double{node.Point(1).value}, 0);
    EXPECT_EQ(node.Point(2).status, kImpulseRunning);
    EXPECT_EQ(double{node.Point(2).value}, 4) << "the impulse came 4001 ms ago";
    EXPECT_TRUE(node.Shm().eventRuntime[1].state.Has(EventState::Acknowledged));
    EXPECT_THAT(told, ElementsAre(std::pair{1, false}, std::pair{2, false}, std::pair{3, false}, std::pair{4, true},
                                  std::pair{5, true}));
    EXPECT_THAT(log.Text(),
                HasSubstr("2 commands are not carried out, they waited for their turn longer than 5000 ms"));

    told.clear();
    pending.PostValue(2, ValueMode::Level, 9, waiter(6));  // into the running impulse
    pending.Execute(7001);
    EXPECT_THAT(told, ElementsAre(std::pair{6, false}));
    for (const std::uint32_t tick : {20000U, 21000U}) pending.Execute(tick);
    EXPECT_TRUE(node.Point(2).status.Empty());
    EXPECT_EQ(double{node.Point(2).value}, 0) << "the impulse has ended, the late level is not set";
}

// The first turn comes only after the node's first-cycle delay, as long as a command's usual life: what comes before it
// waits for it as long as its sender waits, and without a sender that waits, until it. Once turns have begun, the
// usual life bounds a command again.
TEST_F(Commands, ACommandBeforeTheFirstTurnWaitsForItAsLongAsItsSenderWaits) {
    std::vector<DirectResult> told;
    const CommandIntake::Reply reply = [&](const DirectOutcome& outcome) { told.push_back(outcome.result); };
    const auto level = [](int pointNo, double value) {
        return DirectCommand{.code = Code::SetValue, .mode = kDirectLevel, .number = pointNo, .value = value};
    };
    intake.FromQueue(level(1, 5), reply, kDirectReplyWaitMs);
    intake.FromQueue(level(2, 6));
    const PointStatusWord masked = PointStatus::Masked;
    intake.FromQueue({.code = Code::SetStatus, .mode = kDirectStatusSet, .number = 2, .statusMask = masked.Bits()},
                     reply, 4000);
    pending.Execute(5200);
    EXPECT_EQ(double{node.Point(1).value}, 5);
    EXPECT_EQ(double{node.Point(2).value}, 6);
    EXPECT_TRUE(node.Point(2).status.Empty()) << "its sender has stopped waiting";
    EXPECT_THAT(told, ElementsAre(DirectResult::Taken, DirectResult::Refused));

    arrival = 5300;
    intake.FromQueue(level(1, 8), reply, kDirectReplyWaitMs);
    pending.Execute(10400);
    EXPECT_EQ(double{node.Point(1).value}, 5);
    EXPECT_THAT(told, ElementsAre(DirectResult::Taken, DirectResult::Refused, DirectResult::Refused));
}

// However its sender waits, or with none that waits, a command does not wait for a first cycle that comes later than a
// sender waits by default, or never.
TEST_F(Commands, ACommandBeforeAFirstTurnThatComesTooLateIsNeverCarriedOut) {
    std::vector<DirectResult> told;
    const CommandIntake::Reply reply = [&](const DirectOutcome& outcome) { told.push_back(outcome.result); };
    const auto level = [](int pointNo, double value) {
        return DirectCommand{.code = Code::SetValue, .mode = kDirectLevel, .number = pointNo, .value = value};
    };
    intake.FromQueue(level(1, 5), reply, 60'000);
    intake.FromQueue(level(2, 6));
    pending.Execute(kDirectReplyWaitMs);
    EXPECT_EQ(double{node.Point(1).value}, 0);
    EXPECT_EQ(double{node.Point(2).value}, 0);
    EXPECT_THAT(told, ElementsAre(DirectResult::Refused));
}

// Commands that share a point's or event's entry end as the entry does: when the later one, which replaced or joined
// the earlier, was given up as late, or an impulse came into one that runs, neither sender hears "carried out".
TEST_F(Commands, CommandsThatShareAnEntryAreToldHowTheEntryEnded) {
    node.AddEvent(1, EventType::User, 1, {});
    std::vector<std::pair<int, bool>> told;  // tag, carried out
    const auto waiter = [&](int tag) { return [&told, tag](bool carriedOut) { told.emplace_back(tag, carriedOut); }; };
    const int cookie = node.Shm().eventRuntime[1].ackCookie;
    pending.Execute(0);

    arrival = 1000;
    pending.PostValue(1, ValueMode::Level, 5, waiter(1));
    pending.PostStatus(2, StatusMode::Set, PointStatus::Masked, waiter(2));
    pending.PostAcknowledgement(1, 1, cookie, waiter(3));
    pending.PostValue(1, ValueMode::Level, 6, waiter(4), {.ms = 500});
    pending.PostStatus(2, StatusMode::Set, PointStatus::Test, waiter(5), {.ms = 500});
    pending.PostAcknowledgement(1, 1, cookie, waiter(6), {.ms = 500});
    pending.Execute(2000);
    EXPECT_EQ(double{node.Point(1).value}, 0);
    EXPECT_TRUE(node.Point(2).status.Empty());
    EXPECT_TRUE(node.Shm().eventRuntime[1].state.Empty());
    EXPECT_THAT(told, ElementsAre(std::pair{1, false}, std::pair{2, false}, std::pair{3, false}, std::pair{4, false},
                                  std::pair{5, false}, std::pair{6, false}));

    told.clear();
    pending.PostValue(1, ValueMode::Impulse, 3, waiter(7));
    pending.Execute(2100);
    pending.PostValue(1, ValueMode::Impulse, 4, waiter(8));
    pending.Execute(2200);
    EXPECT_EQ(double{node.Point(1).value}, 3);
    EXPECT_THAT(told, ElementsAre(std::pair{7, true}, std::pair{8, false}));
}

// A peer's committed command is answered when its turn has carried it out, or once the cycle is found standing.
TEST_F(Commands, APeersCommitIsAnsweredByTheTurnThatCarriesItOutOrWhenTheCycleStands) {
    std::atomic<bool> runs = true;
    const CommandIntake checked{node.Shm(), pending, {}, {}, [&] { return runs.load(); }};
    const auto commit = [&](std::string_view value) {
        return std::async(std::launch::async,
                          [&checked, packet = Hex(StrPrintf("E1070000 1C000000 04040000 02000000 01000000 %s",
                                                            value))] { return checked.FromPeer("peer", packet); });
    };
    auto carried = commit("000000000000F03F");
    ASSERT_TRUE(log.WaitFor("value 1, type LEVEL"));
    EXPECT_EQ(TurnAt(0), "1");
    EXPECT_EQ(carried.get(), PeerIntake::Taken);

    auto given = commit("0000000000000040");
    ASSERT_TRUE(log.WaitFor("value 2, type LEVEL"));
    runs = false;
    EXPECT_EQ(given.get(), PeerIntake::Refused);
    EXPECT_EQ(TurnAt(100), "1");
    EXPECT_THAT(log.Text(), HasSubstr("1 commands are not carried out, the work cycle does not run"));
}

// A peer's committed command for a point of a third node is passed on with the peer's own deadline, and the peer is
// told "carried out" only when the owner has said so, "not carried out" only when it is known not to be, and nothing
// when the owner's end is not known: its answer was lost once it was told to go ahead, or it confirms nothing.
TEST_F(Commands, APeersCommitForAThirdNodesPointIsAnsweredAsItsOwnerAnswers) {
    node.Shm().points[2].nodeNo = 3;
    struct Passed {
        int nodeNo;
        double deadline;
        CommandIntake::Reply reply;
    };
    std::promise<Passed> passed;
    const CommandIntake relay{node.Shm(),
                              pending,
                              [&](int nodeNo, const DirectCommand&, CommandIntake::Reply reply, double deadline) {
                                  passed.set_value({nodeNo, deadline, std::move(reply)});
                              },
                              {}};
    const double deadline = DtIncDateTime(DtGetUtcTime(), 60'000);
    const auto commit = [&] {
        std::vector<std::byte> packet = Hex("E1070000 28000000 04040000 02000000 02000000 000000000000F03F 07000000");
        packet.resize(packet.size() + sizeof deadline);
        std::memcpy(packet.data() + packet.size() - sizeof deadline, &deadline, sizeof deadline);
        return std::async(std::launch::async, [&relay, packet] { return relay.FromPeer("peer", packet); });
    };
    for (const auto& [owner, told] : {std::pair{DirectResult::NotConfirmed, PeerIntake::Refused},
                                      {DirectResult::RefusedByOwner, PeerIntake::Refused},
                                      {DirectResult::TooLate, PeerIntake::Refused},
                                      {DirectResult::NoConnection, PeerIntake::Refused},
                                      {DirectResult::Handed, PeerIntake::Unknown},
                                      {DirectResult::Unanswered, PeerIntake::Unknown},
                                      {DirectResult::Confirmed, PeerIntake::Taken}}) {
        passed = {};
        auto answered = commit();
        const Passed seen = passed.get_future().get();
        EXPECT_EQ(seen.nodeNo, 3);
        EXPECT_EQ(seen.deadline, deadline);
        seen.reply({.result = owner, .nodeNo = 3});
        EXPECT_EQ(answered.get(), told) << Underlying(owner);
    }
    EXPECT_EQ(TurnAt(0), "0") << "nothing is carried out here";

    // One whose deadline has passed is not passed on.
    passed = {};
    std::vector<std::byte> late = Hex("E1070000 28000000 04040000 02000000 02000000 000000000000F03F 07000000");
    const double past = DtIncDateTime(DtGetUtcTime(), -1000);
    late.resize(late.size() + sizeof past);
    std::memcpy(late.data() + late.size() - sizeof past, &past, sizeof past);
    EXPECT_EQ(relay.FromPeer("peer", late), PeerIntake::Refused);
    EXPECT_THAT(log.Text(), HasSubstr("point 2, value 1, type LEVEL: Ignored, it came after its deadline"));
}

// A peer's committed command lives until the peer's deadline where that comes first, since the peer gives up waiting
// for it a second later: a turn after the deadline gives it up, and it is refused at once when it comes after it.
TEST_F(Commands, APeersCommitIsNotCarriedOutAfterItsDeadline) {
    const auto commit = [&](double value, double deadlineMs) {
        const NodeOrderPacket packet{
            .header = {NodePacketType::Commit, sizeof(NodeOrderPacket)},
            .command = {.code = Code::SetValue, .mode = kDirectLevel, .number = 1, .value = value},
            .ticket = 7,
            .deadline = DtIncDateTime(DtGetUtcTime(), deadlineMs)};
        const std::vector<std::byte> bytes{BytesOf(packet).begin(), BytesOf(packet).end()};
        return std::async(std::launch::async, [this, bytes] { return intake.FromPeer("peer", bytes); });
    };
    const struct {
        double deadlineMs;
        std::uint32_t turnAfter;  // the arrival
        PeerIntake told;
    } cases[] = {
        {3000, 1000, PeerIntake::Taken},
        {3000, 3500, PeerIntake::Refused},
        {60000, 5500, PeerIntake::Refused},  // the usual lifetime still bounds it
    };
    double value = 0;
    for (const auto& [deadlineMs, turnAfter, told] : cases) {
        arrival += 10'000;
        auto answered = commit(++value, deadlineMs);
        ASSERT_TRUE(log.WaitFor(StrPrintf("value %g, type LEVEL", value)));
        pending.Execute(arrival + turnAfter);
        EXPECT_EQ(answered.get(), told) << deadlineMs << " " << turnAfter;
        EXPECT_EQ(double{node.Point(1).value}, told == PeerIntake::Taken ? value : 1);
    }

    auto late = commit(9, -1);
    ASSERT_EQ(late.wait_for(std::chrono::seconds{10}), std::future_status::ready) << "waits for no turn";
    EXPECT_EQ(late.get(), PeerIntake::Refused);
    EXPECT_THAT(log.Text(), HasSubstr("point 1, value 9, type LEVEL: Ignored, it came after its deadline"));
    EXPECT_THAT(log.Text(), HasSubstr("or past their sender's deadline"));
}

TEST_F(Commands, SetTimeActsAtOnceOnAValidTimeOnly) {
    EXPECT_CALL(setClock, Call(45000.5)).WillOnce(testing::Return(0)).WillOnce([](double) { return Fail(kEACCES); });
    EXPECT_TRUE(intake.FromQueue({.code = Code::SetTime, .value = 45000.5}));
    EXPECT_FALSE(intake.FromQueue({.code = Code::SetTime, .value = 45000.5}));
    EXPECT_FALSE(intake.FromQueue({.code = Code::SetTime, .value = 3e6}));
    EXPECT_THAT(log.Text(), HasSubstr("Unable to change time. Error code 5."));
    EXPECT_THAT(log.Text(), HasSubstr("SET TIME ignored: Invalid time (IDT)"));
}

TEST_F(Commands, APeerSendsWholePacketsWithoutTheCodesOfAMaster) {
    const auto taken = [&](std::string_view hex) { return intake.FromPeer("peer", Hex(hex)) == PeerIntake::Taken; };
    EXPECT_FALSE(taken("DE070000 1C000000 0E040000 02000000 01000000 0000000000000040"));
    EXPECT_FALSE(taken("E2070000 1C000000 04040000 02000000 01000000 0000000000000040"));
    EXPECT_FALSE(taken("DE070000 1C000000 04040000 02000000 01000000 00000000000000"));
    EXPECT_TRUE(taken("DF070000 1C000000 04040000 02000000 01000000 000000000000F03F"));
    EXPECT_FALSE(taken("DF070000 1C000000 04040000 02000000 63000000 000000000000F03F"));
    EXPECT_EQ(TurnAt(0), "0") << "a check takes nothing";
    EXPECT_TRUE(taken("DE070000 1C000000 04040000 02000000 01000000 000000000000F03F"));
    EXPECT_EQ(TurnAt(0), "1");
    EXPECT_EQ(log.Text(),
              "peer: Unknown DIRECT command 0x040E from node, ignored\n"
              "peer: control command SET VALUE: Ignored, invalid point (99)\n"
              "peer: control command SET VALUE, point 1, value 1, type LEVEL\n");
}

}  // namespace
}  // namespace velmora
