#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>

#include "core/points/point_io.h"
#include "core/queues/link_packing.h"
#include "core/shm/cycle_limits.h"
#include "core/text/printf.h"
#include "desktop/operatorview/sources/event_source.h"
#include "desktop/operatorview/sources/trend_source.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "desktop/operatorview/work_cycle.h"
#include "platform/os/process.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

using namespace velmora;

namespace {

// The station attached to a test node, with a trend server, until the end of the scope.
class AttachedStation {
public:
    explicit AttachedStation(TestNode& node) : trends_{NewOwned<TMsTrendServer>()} {
        AttachStation(node.Shm(), node.AdmId());
        Station().trendServer = trends_.Get();
        trends_->ConfigurationLoaded(&Station().Tables(), 500);
    }
    ~AttachedStation() {
        DetachStation();
        Station().trendServer = nullptr;
    }
    AttachedStation(const AttachedStation&) = delete;
    AttachedStation& operator=(const AttachedStation&) = delete;

private:
    Owned<TMsTrendServer> trends_;
};

// Whether the station shows the point with this value, not marked as not live and with the status the node holds.
bool ShownGood(TestNode& node, const PointRecord& point, double value) {
    const PointRuntime& cached = Station().pointCache.at(point.pointNo);
    return cached.value == value && !cached.status.HasAny(kLostKeeperMark) &&
           cached.status.Bits() == node.Shm().pointRuntime[point.pointNo].status.Bits();
}

class WorkCycle : public testing::Test {
protected:
    WorkCycle() {
        station.AddPoint(2, 12);
        station.AddPoint(3, 13);
        station.header.nodeNo = 4;
        Station().trendServer = trends.Get();
        Station().eventServer = events.Get();
        trends->ConfigurationLoaded(&Station().Tables(), 500);
        channel = &trends->AcquireChannel(12, 100);
        trends->MapChannels();
    }
    ~WorkCycle() override {
        Station().trendServer = nullptr;
        Station().eventServer = nullptr;
    }

    test::FakeStation station;
    Owned<TMsTrendServer> trends = NewOwned<TMsTrendServer>();
    Owned<TMsEventServer> events = NewOwned<TMsEventServer>();
    TTrendServerChannel* channel = nullptr;
};

TEST_F(WorkCycle, APacketFillsTheCacheAndTheTrendOfItsRowsOnly) {
    constexpr double kTime = 46000.5;
    LinkPacketBuilder packet{LinkPacketType::Points};
    packet.Add(0, PointRuntime{.time = kTime, .value = 7, .valueType = TBasicType::Lreal});
    packet.Add(2, PointRuntime{.time = kTime, .value = 42, .valueType = TBasicType::Lreal});
    packet.Add(3, PointRuntime{.time = kTime, .value = 43, .valueType = TBasicType::Lreal});
    packet.Add(test::FakeStation::kRows, PointRuntime{.time = kTime, .value = 9, .valueType = TBasicType::Lreal});
    packet.Header().time = kTime;
    UnpackPointsPacket(packet.Bytes());

    EXPECT_EQ(Station().pointCache[0].value, 0);
    EXPECT_EQ(Station().pointCache[2].value, 42);
    EXPECT_EQ(Station().pointCache[3].value, 43);
    ASSERT_EQ(channel->Count(), 1);
    EXPECT_EQ(channel->LastSample()->Value, 42);
    EXPECT_EQ(trends->CurrentTime(), kTime);
}

TEST_F(WorkCycle, EventsMadeOnThisNodeBelongToTheOwnNodeRow) {
    LinkPacketBuilder packet{LinkPacketType::Events};
    packet.Add(1, EventRuntime{});
    UnpackEventsPacket(packet.Bytes());
    ASSERT_EQ(events->Events().Count(), 1);
    EXPECT_EQ(events->Events().Items(0).NodeIndex, 4);
}

// Another node's event marked as cut off from its node comes again with no change: it is the same event, marked.
TEST_F(WorkCycle, AnotherNodesEventMarkedAsCutOffIsTheEntryThatStoodForItMarked) {
    EventRuntime active{.time = 46000,
                        .changeMask = FlagSet<EventChangeMask>{EventChangeMask::Active},
                        .state = EventState::Enabled | EventState::Active,
                        .severity = 800};
    LinkPacketBuilder packet{LinkPacketType::Events};
    packet.Add(1, active);
    packet.Header().node = 2;
    UnpackEventsPacket(packet.Bytes());
    for (const bool marked : {true, false}) {
        EventRuntime again = active;
        again.changeMask = {};
        again.pointStatus.Set(PointStatus::NetError, marked);
        LinkPacketBuilder mark{LinkPacketType::Events};
        mark.Add(1, again);
        mark.Header().node = 2;
        UnpackEventsPacket(mark.Bytes());
        ASSERT_EQ(events->Events().Count(), 1);
        ASSERT_EQ(events->Events().CurrentCount(), 1);
        EXPECT_EQ(events->Events().CurrentEvents(0).Record.pointStatus.Has(PointStatus::NetError), marked);
    }
}

// The station on a node whose administrator the test holds: the queue manager stays up, nothing renews what the queue
// carries, and no WORK event comes, nor to a station attached meanwhile. A value written meanwhile is shown once the
// cycle goes on; one that was not, as it was before.
TEST(WorkCycleOnANode, ValuesAreShownNotGoodWhileTheCycleStandsStillAndAsTheyAreOnceItGoesOn) {
    constexpr int kQueueBroker = 2;
    NodeConfig config;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    const PointRecord& level = config.AddPoint("LEVEL");
    const PointRecord& flow = config.AddPoint("FLOW");
    config.OwnNode().environment = "HangTime=1000";
    TestNode node{config};
    const AttachedStation attached{node};
    node.Write(level, 7);
    node.Write(flow, 3);
    ASSERT_TRUE(WaitUntil([&] {
        ReadPointsQueue();
        return ShownGood(node, level, 7) && ShownGood(node, flow, 3);
    })) << node.Journal();

    const auto longest = std::chrono::milliseconds{LongestCycleStandstill(node.Shm())};
    const int administrator = node.Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    EXPECT_TRUE(WaitUntil(
        [&] {
            ShowPointsWhileTheCycleStandsStill();
            return Station().pointCache.at(level.pointNo).status.HasAll(kLostKeeperMark) &&
                   Station().pointCache.at(flow.pointNo).status.HasAll(kLostKeeperMark);
        },
        Deadline{longest + std::chrono::seconds{10}}));
    node.Write(level, 8);
    ReadPointsQueue();
    EXPECT_TRUE(Station().pointCache.at(level.pointNo).status.HasAll(kLostKeeperMark));
    // A station that comes meanwhile shows them so from its first picture on.
    DetachStation();
    AttachStation(node.Shm(), node.AdmId());
    EXPECT_TRUE(Station().pointCache.at(flow.pointNo).status.HasAll(kLostKeeperMark));

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] {
        ReadPointsQueue();
        return ShownGood(node, level, 8) && ShownGood(node, flow, 3);
    })) << node.Journal();
}

// The station attached before its node's queue manager has made the queue, which fails at its start until the test
// lets it and is then started again: nothing renews the values the station copied at attach, and they are shown as
// not good until the queue has opened and its first packet has come. A point fed by history, which the queue carries
// only once it changes, is then shown as it was copied.
TEST(WorkCycleOnANode, ValuesCopiedAtAttachAreShownNotGoodUntilTheFirstPacketOfTheQueue) {
    constexpr int kQueueBroker = 2;
    const ScratchFolder scratch;
    const std::filesystem::path gate = scratch / "queue-manager-may-start";
    NodeConfig config;
    config.AddTask(kQueueBroker, TaskGroup::Link);
    const PointRecord& level = config.AddPoint("LEVEL");
    PointRecord& fed = config.AddPoint("FED");
    fed.flags.Set(PointFlags::History);
    TestNodeOptions options;
    options.taskCommands[kQueueBroker] =
        StrPrintf("sh -c \"test -e '%s' || exit 3; exec $(BIN_DIR)/queuebroker -A$(ADM_ID)\"", gate.string());
    TestNode node{config, options};
    node.Write(level, 7);
    node.Write(fed, 3);
    const AttachedStation attached{node};
    const auto marked = [&] {
        return Station().pointCache.at(level.pointNo).status.HasAll(kLostKeeperMark) &&
               Station().pointCache.at(fed.pointNo).status.HasAll(kLostKeeperMark);
    };
    ASSERT_FALSE(Station().pointsQueue.IsOpen());
    EXPECT_TRUE(marked());
    ReadPointsQueue();
    EXPECT_TRUE(marked());

    std::ofstream{gate}.put('\n');
    ASSERT_TRUE(WaitUntil([&] {
        ReadPointsQueue();
        return Station().pointsQueue.IsOpen();
    })) << node.Journal();
    EXPECT_TRUE(WaitUntil([&] {
        ReadPointsQueue();
        return ShownGood(node, level, 7);
    })) << node.Journal();
    const PointRuntime& copied = Station().pointCache.at(fed.pointNo);
    EXPECT_EQ(copied.value, 3);
    EXPECT_FALSE(copied.status.HasAny(kLostKeeperMark));
}

// The queue manager of the station's node ends while the test holds the administrator, which then starts another in
// its place. While it is down every value is shown not good; the new one's first packets carry every point but those
// fed by history whose status the node has kept, and from then on each is shown as the node holds it: the one
// written meanwhile anew, the one fed by history with the mark of the lost relay that the node gives it when the
// queue manager dies, and as it was when it stopped of itself. No look between the new one's start and its first
// packet shows the value from before as good.
TEST(WorkCycleOnANode, ValuesAreShownAsTheNodeHoldsThemOnceTheQueueManagerIsBack) {
    constexpr int kQueueBroker = 2;
    const struct {
        std::string_view how;
        bool (Process::*end)() const;
    } kEnds[] = {{"killed", &Process::Kill}, {"stopped", &Process::RequestStop}};
    for (const auto& [how, end] : kEnds) {
        SCOPED_TRACE(how);
        NodeConfig config;
        config.AddTask(kQueueBroker, TaskGroup::Link);
        const PointRecord& level = config.AddPoint("LEVEL");
        PointRecord& fed = config.AddPoint("FED");
        fed.flags.Set(PointFlags::History);
        TestNode node{config};
        node.Write(level, 7);
        node.Write(fed, 3);
        const AttachedStation attached{node};
        ASSERT_TRUE(WaitUntil([&] {
            ReadPointsQueue();
            return ShownGood(node, level, 7) && ShownGood(node, fed, 3);
        })) << node.Journal();

        HeldProcess administrator{node.Administrator().Id()};
        ASSERT_TRUE(administrator);
        const Process queueManager = Process::Open(node.Task(kQueueBroker).processId);
        ASSERT_TRUE((queueManager.*end)());
        ASSERT_TRUE(queueManager.WaitForEnd(kPatience));
        node.Write(level, 8);
        ReadPointsQueue();
        EXPECT_TRUE(Station().pointCache.at(level.pointNo).status.HasAll(kLostKeeperMark));
        EXPECT_TRUE(Station().pointCache.at(fed.pointNo).status.HasAll(kLostKeeperMark));

        ASSERT_TRUE(administrator.Continue());
        bool oldShownGood = false;
        ASSERT_TRUE(WaitUntil([&] {
            ReadPointsQueue();
            oldShownGood = oldShownGood || ShownGood(node, level, 7);
            return ShownGood(node, level, 8);
        })) << node.Journal();
        EXPECT_FALSE(oldShownGood);
        const PointRuntime& held = node.Shm().pointRuntime[fed.pointNo];
        const PointRuntime& cached = Station().pointCache.at(fed.pointNo);
        EXPECT_EQ(cached.value, 3);
        EXPECT_EQ(cached.status.Bits(), held.status.Bits());
        EXPECT_EQ(held.status.HasAny(kLostKeeperMark), how == "killed");
    }
}

}  // namespace
