// A node with the real queue manager, and the reading ends of its queues.
#pragma once

#include <gmock/gmock.h>

#include <map>

#include "core/queues/link_queues.h"
#include "runtime/tasks/testing/stepped_node.h"

namespace velmora {

class BrokerFixture : public testing::Test {
protected:
    static constexpr int kBroker = 2;

    using Values = std::vector<std::pair<int, double>>;
    using EventList = std::multimap<int, EventRuntime>;

    explicit BrokerFixture(const SegmentHeader& header = SteppedNode::SmallHeader()) : node{header} {
        node.List(kBroker, "queuebroker");
    }

    ChildProcess& Start() {
        ChildProcess& broker = node.Start(kBroker, {"queuebroker"});
        EXPECT_EQ(LinkOpenPointsQueue(node.Shm(), kPointsQueueVersion, points), 0);
        EXPECT_EQ(LinkOpenHistoryQueue(node.Shm(), kHistoryQueueVersion, history), 0);
        EXPECT_EQ(LinkOpenEventsQueue(node.Shm(), kEventsQueueVersion, events), 0);
        return broker;
    }

    // These give a turn, and return all that the reader has not seen yet.
    Values CyclePoints() {
        node.Work(kBroker);
        Values values;
        for (LinkPacket packet; LinkGetPointsPacket(points, &lastPoints, packet) > 0;) {
            ForEachPackedPoint(packet.Bytes(),
                               [&](int no, const PointRuntime& p) { values.emplace_back(no, p.value); });
        }
        return values;
    }

    EventList CycleEvents() {
        node.Work(kBroker);
        EventList found;
        for (LinkPacket packet; LinkGetEventsPacket(events, &lastEvents, packet) > 0;) {
            ForEachPackedEvent(packet.Bytes(), [&](int no, const EventRuntime& event) { found.emplace(no, event); });
        }
        return found;
    }

    SteppedNode node;
    LinkQueue points;
    LinkQueue history;
    LinkQueue events;
    double lastPoints = 0;
    double lastEvents = 0;
};

}  // namespace velmora
