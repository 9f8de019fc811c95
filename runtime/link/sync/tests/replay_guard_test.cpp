#include "runtime/link/sync/replay_guard.h"

#include <gmock/gmock.h>

namespace velmora {
namespace {

constexpr int kLine = 3;

struct Record {
    int pointNo;
    double time;
};

Bytes PointsPacket(double packetNo, std::initializer_list<Record> records) {
    Bytes packet(sizeof(LinkPacketHeader));
    for (const Record& record : records) {
        PointRuntime point;
        point.time = record.time;
        point.value = record.time;
        std::byte item[kLinkPointMaxSize];
        const int length = LinkPackPoint(record.pointNo, point, item);
        packet.insert(packet.end(), item, item + length);
    }
    LinkPacketHeader& header = HeaderOf(packet);
    header.type = LinkPacketType::Points;
    header.length = static_cast<std::int32_t>(packet.size());
    header.packetNo = packetNo;
    header.count = static_cast<std::int32_t>(records.size());
    return packet;
}

std::vector<int> Passed(ReplayGuard& guard, const Bytes& packet) {
    Bytes current;
    guard.Sift(kLine, packet, current);
    std::vector<int> numbers;
    ForEachPackedPoint(current, [&](int number, const PointRuntime&) { numbers.push_back(number); });
    return numbers;
}

struct Step {
    double packetNo;
    std::initializer_list<Record> records;
    std::vector<int> passed;
};

// A restarted archiving node takes the present state, then the history of its downtime, and then what is new.
TEST(ReplayGuard, AfterThePresentStateOnlyRecordsNewerThanItsPass) {
    ReplayGuard guard{kPointRecords, 8};
    guard.SetCapacity(4);
    guard.Started(kLine, false);
    const Step steps[] = {
        {0, {{1, 10}, {2, 20}}, {1, 2}},
        {5, {{1, 5}, {2, 6}}, {}},    // of the downtime
        {6, {{1, 10}, {2, 7}}, {1}},  // the state's own record of point 1 is no older
        {7, {{2, 21}}, {2}},          // new: the history is over
        {8, {{1, 9}}, {1}},           // the peer's clock went back, and its values still count
        {8, {{1, 12}}, {}},           // a packet taken already
        {0, {{1, 30}}, {1}},          // a catch-up for lost packets
        {9, {{1, 31}, {5, 1}}, {1, 5}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Passed(guard, PointsPacket(step.packetNo, step.records)), step.passed) << "packet " << step.packetNo;
    }
}

// What the peer sent on after the state before it took the start packet comes before the older history.
TEST(ReplayGuard, AfterNewPacketsTheHistoryBelowThemIsHeldBackByItsNumbers) {
    ReplayGuard guard{kPointRecords, 8};
    guard.SetCapacity(4);
    EXPECT_THAT(Passed(guard, PointsPacket(0, {{1, 10}})), testing::ElementsAre(1));
    EXPECT_THAT(Passed(guard, PointsPacket(11, {{1, 12}})), testing::ElementsAre(1));
    EXPECT_THAT(Passed(guard, PointsPacket(10, {{2, 13}})), testing::IsEmpty());

    guard.Started(kLine, true);
    EXPECT_THAT(Passed(guard, PointsPacket(11, {{1, 12}})), testing::IsEmpty()) << "the same run";
    guard.Started(kLine, false);
    EXPECT_THAT(Passed(guard, PointsPacket(0, {{2, 3}})), testing::ElementsAre(2));
    EXPECT_THAT(Passed(guard, PointsPacket(1, {{1, 2}, {2, 1}})), testing::ElementsAre(1))
        << "a new run numbers anew, and its clock is not measured by the last run's";
}

}  // namespace
}  // namespace velmora
