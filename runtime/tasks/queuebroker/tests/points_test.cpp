#include "runtime/tasks/queuebroker/tests/broker_fixture.h"

#include "core/points/point_io.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;

class Points : public BrokerFixture {
protected:
    void PutHistory(int pointNo, double value, PointStatusWord status = {}) {
        LinkPacketBuilder packet{LinkPacketType::Points};
        packet.Header().node = 7;
        packet.Add(pointNo,
                   PointRuntime{.time = 40000, .value = value, .status = status, .valueType = TBasicType::Lreal});
        ASSERT_EQ(LinkPutHistoryPacket(history, packet.Bytes(), LinkPutMode::Overwrite), 0);
    }

    // Gives a turn, and returns the statuses of the point in the packets that the reader has not seen yet.
    std::vector<PointStatusWord> CycleStatuses(int pointNo) {
        node.Work(kBroker);
        std::vector<PointStatusWord> statuses;
        for (LinkPacket packet; LinkGetPointsPacket(points, &lastPoints, packet) > 0;) {
            ForEachPackedPoint(packet.Bytes(), [&](int number, const PointRuntime& point) {
                if (number == pointNo) statuses.push_back(point.status);
            });
        }
        return statuses;
    }
};

TEST_F(Points, AreQueuedOnceWhenTheyLeaveTheDeadbandOfTheQueuedValue) {
    node.AddPoint(1).euDeadband = 0.5;
    node.AddPoint(2, TBasicType::Dint).euDeadband = 5;
    Start();
    EXPECT_EQ(CyclePoints(), (Values{{1, 0}, {2, 0}}));
    const double firstStamp = node.Point(1).time;

    node.Point(1).value = 0.375;
    EXPECT_EQ(CyclePoints(), Values{});
    EXPECT_EQ(double{node.Point(1).time}, firstStamp);

    node.Point(1).value = 0.5;
    node.Point(2).value = 1;  // an integer has no deadband
    EXPECT_EQ(CyclePoints(), (Values{{1, 0.5}, {2, 1}}));
    EXPECT_EQ(CyclePoints(), Values{});
    EXPECT_EQ(lastPoints, 4);  // the empty packets were numbered too
}

TEST_F(Points, AreQueuedForTheirStatusOrANewIdentity) {
    for (int pointNo = 1; pointNo <= 6; ++pointNo) node.AddPoint(pointNo);
    node.Shm().points[5].nodeNo = 4;
    Start();
    CyclePoints();

    node.Point(1).status.Set(PointStatus::IoError);
    node.Point(2).status.Set(PointStatus::Write);
    node.Point(3).status.Set(PointStatus::Calibration);
    node.Shm().points[4].pointId = 99;
    node.Shm().points[5].nodeNo = SteppedNode::kOwnNode;
    node.Shm().points[6].nodeNo = 4;
    EXPECT_EQ(CyclePoints(), (Values{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    EXPECT_EQ(CyclePoints(), (Values{{2, 0}, {3, 0}}));
}

TEST_F(Points, FromHistoryPassOnceInOrderWithTheirOwnTime) {
    node.AddPoint(1).flags = PointFlags::History;
    node.AddPoint(2);
    Start();
    node.Point(1).keeper = 4321;  // the task that feeds it
    PutHistory(1, 10);
    PutHistory(5000, 1);  // outside the table
    PutHistory(1, 11);
    EXPECT_EQ(CyclePoints(), (Values{{1, 10}, {5000, 1}, {1, 11}, {2, 0}}));
    EXPECT_EQ(double{node.Point(1).value}, 11);
    EXPECT_EQ(double{node.Point(1).time}, 40000);
    EXPECT_EQ(int{node.Point(1).keeper}, 4321) << "a relayed value would hide its keeper's death";

    LinkPacket packet;
    double before = 2;
    ASSERT_GT(LinkGetPointsPacket(points, &before, packet), 0);
    EXPECT_EQ(int{packet.Header().node}, 7);
    EXPECT_EQ(int{packet.Header().cycleNo}, 1);
    EXPECT_EQ(double{packet.Header().packetNo}, 3);

    node.Point(1).value = 12;  // counts only while the point is simulated
    EXPECT_EQ(CyclePoints(), Values{});
    node.Point(1).status.Set(PointStatus::Simulated);
    CyclePoints();
    node.Point(1).value = 13;
    EXPECT_EQ(CyclePoints(), (Values{{1, 13}}));
}

// An operator's mode on a point of this node is the operator's to end; a peer's point shows the modes set at its owner.
TEST_F(Points, FromHistoryKeepTheModesThatTheOperatorSetOnAPointOfThisNode) {
    node.AddPoint(1).flags = PointFlags::History;
    node.AddPoint(2).flags = PointFlags::History;
    node.Shm().points[2].nodeNo = 4;
    Start();
    CyclePoints();
    node.Point(1).status = PointStatus::Masked | PointStatus::Simulated | PointStatus::Calibration;
    node.Point(2).status = PointStatus::Masked;

    PutHistory(1, 10, PointStatus::IoError | PointStatus::H | PointStatus::Test);
    PutHistory(2, 20, PointStatus::Simulated);
    const PointStatusWord kept =
        PointStatus::IoError | PointStatus::H | PointStatus::Masked | PointStatus::Simulated | PointStatus::Calibration;
    EXPECT_THAT(CycleStatuses(1), testing::Each(kept)) << "the packet passed on shows them too";
    EXPECT_EQ(PointStatusWord{node.Point(1).status}, kept);
    EXPECT_EQ(double{node.Point(1).value}, 10);
    EXPECT_EQ(PointStatusWord{node.Point(2).status}, PointStatus::Simulated);
}

// A BOOL's value comes in a bit of the packed status, which no record holds; were the queued state to differ from the
// point's in it, every cycle would pass the point on again.
TEST_F(Points, FromHistoryGiveABoolItsValueAndLeaveItsStatusAsItsOwnerHasIt) {
    node.AddPoint(1, TBasicType::Bool).flags = PointFlags::History;
    node.Shm().points[1].nodeNo = 4;
    Start();
    CyclePoints();

    // The status stays as it was from TRUE to FALSE: only the packet from HISTORY carries the change.
    for (const double value : {1.0, 0.0}) {
        LinkPacketBuilder packet{LinkPacketType::Points};
        packet.Add(1, {.time = 40000, .value = value, .status = PointStatus::BoolType, .valueType = TBasicType::Bool});
        ASSERT_EQ(LinkPutHistoryPacket(history, packet.Bytes(), LinkPutMode::Overwrite), 0);
        EXPECT_EQ(CyclePoints(), (Values{{1, value}})) << "the packet passed on still carries the value";
        EXPECT_EQ(double{node.Point(1).value}, value);
        EXPECT_EQ(PointStatusWord{node.Point(1).status}, PointStatus::BoolType);
        EXPECT_EQ(PointStatusWord{points.pointImage[1].status}, PointStatus::BoolType);
        EXPECT_EQ(CyclePoints(), Values{});
    }
}

// Which points are this node's follows the configuration that the administrator switched in.
TEST_F(Points, FromHistoryKeepTheModesOnThePointsThatANewConfigurationGaveThisNode) {
    node.AddPoint(1).flags = PointFlags::History;
    node.AddPoint(2).flags = PointFlags::History;
    node.Shm().points[2].nodeNo = 4;
    Start();
    CyclePoints();
    node.Shm().points[1].nodeNo = 4;
    node.Shm().points[2].nodeNo = SteppedNode::kOwnNode;
    node.Switch(kBroker, TableFlags::Points);
    node.Point(1).status = PointStatus::Masked;
    node.Point(2).status = PointStatus::Masked;

    PutHistory(1, 10);
    PutHistory(2, 20);
    CyclePoints();
    EXPECT_EQ(PointStatusWord{node.Point(1).status}, PointStatusWord{});
    EXPECT_EQ(PointStatusWord{node.Point(2).status}, PointStatus::Masked);

    // A switch-in whose CFG the task did not take before the next one came: the header names only the later one's.
    node.Shm().points[1].nodeNo = SteppedNode::kOwnNode;
    node.Shm().points[2].nodeNo = 4;
    node.Shm().header->lastApplyTables = TableFlags::Points;
    node.Send(kBroker, TaskEvt::Cfg, SignalFlags::NoWake);
    node.Switch(kBroker, TableFlags::Nodes);
    node.Point(1).status = PointStatus::Masked;
    node.Point(2).status = PointStatus::Masked;

    PutHistory(1, 30);
    PutHistory(2, 40);
    CyclePoints();
    EXPECT_EQ(PointStatusWord{node.Point(1).status}, PointStatus::Masked);
    EXPECT_EQ(PointStatusWord{node.Point(2).status}, PointStatusWord{});
}

// The packet that a task put just before it was killed may be passed on after the administrator has marked the
// task's points: it is passed on as it was written, and the point keeps the mark until a live task keeps it again.
TEST_F(Points, FromHistoryLeaveThePointsOfADeadKeeperMarkedUntilALiveOneKeepsThem) {
    node.AddPoint(1);
    Start();
    CyclePoints();
    constexpr std::int32_t kDeadKeeper = 4321;
    node.Point(1).keeper = kDeadKeeper;
    PutHistory(1, 10);
    ASSERT_EQ(ShmReleaseKeptPoints(node.Shm().points, node.Shm().pointRuntime, kDeadKeeper), 1);

    EXPECT_EQ(CycleStatuses(1), (std::vector<PointStatusWord>{{}, kLostKeeperMark}));
    EXPECT_EQ(double{node.Point(1).value}, 10);
    EXPECT_EQ(PointStatusWord{node.Point(1).status}, kLostKeeperMark);
    EXPECT_EQ(ShmReleaseKeptPoints(node.Shm().points, node.Shm().pointRuntime, kDeadKeeper), 0);

    ShmKeepPoint(node.Point(1));
    PutHistory(1, 11);
    EXPECT_EQ(CycleStatuses(1), std::vector<PointStatusWord>{{}});
    EXPECT_TRUE(PointStatusWord{node.Point(1).status}.Empty());
}

TEST_F(Points, AnOverrunHistoryQueueLosesItsOldestPacketsAndSaysSo) {
    node.AddPoint(1).flags = PointFlags::History;
    Start();
    PutHistory(1, 0);
    CyclePoints();
    EXPECT_THAT(node.JournalText(), Not(HasSubstr("HISTORY packet(s)"))) << "the first packet follows no other";

    constexpr int kPut = 200;
    for (int value = 1; value <= kPut; ++value) PutHistory(1, value);
    const Values passed = CyclePoints();
    ASSERT_LT(std::ssize(passed), kPut);
    EXPECT_EQ(passed.back().second, kPut);
    EXPECT_THAT(node.JournalText(), HasSubstr(StrPrintf("Lost %d HISTORY packet(s)", kPut - passed.size())));
}

TEST_F(Points, AReaderThatFellBehindAFullQueueStillGetsTheLatestValues) {
    node.AddPoint(1);
    node.AddPoint(2);
    Start();
    CyclePoints();
    node.Point(2).value = 5;
    node.Work(kBroker);

    // Until the queue has dropped the packet with that change.
    while (LinkQueueGetTailPacketNo(points) <= 2) {
        for (int i = 0; i < 50; ++i) PutHistory(1, i);
        node.Work(kBroker);
    }
    node.Point(1).value = -1;
    std::map<int, double> seen;
    for (const auto& [pointNo, value] : CyclePoints()) seen[pointNo] = value;
    EXPECT_EQ(seen, (std::map<int, double>{{1, -1}, {2, 5}}));
}

TEST_F(Points, ARestartedBrokerTakesOverTheQueuesThatReadersHold) {
    node.AddPoint(1);
    const ChildProcess& first = Start();
    CyclePoints();
    first.Kill();

    node.Point(1).value = 3;
    node.Start(kBroker, {"queuebroker"});
    EXPECT_EQ(CyclePoints(), (Values{{1, 3}}));

    node.Send(kBroker, TaskEvt::LogCfg);
    ASSERT_TRUE(node.WaitForJournal("*** End of queuebroker configuration ***"));
    EXPECT_THAT(node.JournalText(), HasSubstr("used 2, free 35998, head 2, tail 1\n"));
    EXPECT_THAT(node.JournalText(), HasSubstr("  ALL: size 2020 bytes, points 50\nHISTORY queue: type 2"));
    EXPECT_THAT(node.JournalText(), HasSubstr("  ALL: size 12020 bytes, events 50\n"));
}

}  // namespace
}  // namespace velmora
