#include <gtest/gtest.h>

#include "core/queues/link_packing.h"
#include "desktop/operatorview/sources/event_source.h"
#include "desktop/operatorview/sources/trend_source.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "desktop/operatorview/work_cycle.h"

using namespace velmora;

namespace {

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

}  // namespace
