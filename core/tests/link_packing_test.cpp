#include "core/queues/link_packing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmora {
namespace {

TEST(LinkPacking, PointTravelsInTheBytesThatPeersExpect) {
    std::uint8_t item[kLinkPointMaxSize] = {};
    const PointRuntime point{
        .time = 2, .value = -2, .status = PointStatus::BoolValue | PointStatus::H, .valueType = TBasicType::Int};
    ASSERT_EQ(LinkPackPoint(0x0102, point, std::as_writable_bytes(std::span{item})), 24);
    const std::vector<std::uint8_t> expected{2, 1, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0x40,
                                             4, 0, 0, 0, 4, 4, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector(item, item + 24), expected);

    item[17] = 8;
    EXPECT_EQ(LinkUnpackPoint(std::as_bytes(std::span{item}), nullptr, nullptr), 0);
    item[17] = 0;
    EXPECT_EQ(LinkUnpackPoint(std::as_bytes(std::span{item}), nullptr, nullptr), 20);
}

TEST(LinkPacking, EveryValueTypeComesBackAndNoItemIsTakenCutShort) {
    struct Case {
        TBasicType type;
        double sent;
        int valueLength;
        double received;
    };
    const Case cases[] = {
        {TBasicType::Bool, -0.5, 0, 1},          {TBasicType::Bool, 0, 0, 0},
        {TBasicType::Dint, -70000.5, 4, -70000}, {TBasicType::Int, 40000.4, 4, -25536},
        {TBasicType::Real, 0.1, 4, 0.1F},        {TBasicType::Lreal, 0.1, 8, 0.1},
        {TBasicType::DateAndTime, 4.5, 8, 4.5},  {TBasicType::String, 7, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Underlying(test.type));
        std::byte buffer[kLinkEventMaxSize];
        const std::span<std::byte> item{buffer};
        int number = 0;

        PointRuntime point{.value = test.sent, .valueType = test.type};
        const int pointLength = 20 + test.valueLength;
        EXPECT_EQ(LinkPackPoint(7, point, item.first(pointLength - 1)), 0);
        ASSERT_EQ(LinkPackPoint(7, point, item), pointLength);
        EXPECT_EQ(LinkUnpackPoint(item.first(pointLength - 1), &point, &number), 0);
        ASSERT_EQ(LinkUnpackPoint(item, &point, &number), pointLength);
        EXPECT_EQ(std::pair(number, double{point.value}), std::pair(7, test.received));

        EventRuntime event{.text = "text", .valueType = test.type, .pointValue = test.sent};
        const int eventLength = 60 + test.valueLength + 4;
        ASSERT_EQ(LinkPackEvent(8, event, item), eventLength);
        EXPECT_EQ(LinkUnpackEvent(item.first(eventLength - 1), &event, &number), 0);
        ASSERT_EQ(LinkUnpackEvent(item, &event, &number), eventLength);
        EXPECT_EQ(std::pair(number, double{event.pointValue}), std::pair(8, test.received));
    }
}

TEST(LinkPacking, EventKeepsAllButItsOlderTimes) {
    EventRuntime sent{
        .time = 1,
        .changeMask = EventChangeMask::Identity,
        .state = EventState::Active,
        .severity = -800,
        .text = std::string(200, 'x'),
        .eventType = EventType::Limit,
        .conditionType = ConditionType::HH,
        .conditionNo = 2,
        .limitValue = 3,
        .valueType = TBasicType::Lreal,
        .pointNo = 4,
        .pointStatus = PointStatus::HH,
        .pointValue = 5,
        .ackCookie = 6,
        .ackUserNo = 7,
        .activeTime = 8,
        .ackTime = 9,
    };
    LinkPacketBuilder builder{LinkPacketType::Events};
    builder.Add(1, sent);
    builder.Add(2, sent);
    EXPECT_EQ(builder.Header().length, 40 + 2 * (60 + 8 + 127));

    sent.ackTime = 0;
    int seen = 0;
    ForEachPackedEvent(builder.Bytes(), [&](int eventNo, const EventRuntime& event) {
        EXPECT_EQ(eventNo, ++seen);
        EXPECT_EQ(std::memcmp(&event, &sent, sizeof sent), 0);
    });
    EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace velmora
