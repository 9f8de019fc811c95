// The packets of the link queues, which also travel between nodes: a header, then packed points or packed events
// of varying length.
#pragma once

#include <cstdint>

#include "core/records/flag_set.h"
#include "core/records/point_status.h"

namespace velmora {

enum class LinkPacketType : std::int32_t {
    None = 0,
    Points = 2014,
    Events = 2018,
};

struct [[gnu::packed]] LinkPacketHeader {
    LinkPacketType type = {};
    std::int32_t length = 0;  // the header included
    double time = 0;          // UTC
    std::int32_t node = 0;    // 0 when made locally
    std::int32_t cycleNo = 0;
    double packetNo = 0;
    std::uint32_t flags = 0;
    std::int32_t count = 0;
};
static_assert(sizeof(LinkPacketHeader) == 40);

// Followed by the value.
struct [[gnu::packed]] LinkPointItem {
    std::int32_t pointNo = 0;
    double time = 0;
    PointStatusWord status;
    std::uint8_t valueType = 0;
    std::uint8_t valueLength = 0;
    std::uint16_t reserved = 0;
};
static_assert(sizeof(LinkPointItem) == 20);

// Followed by the value and by the text without its terminator.
struct [[gnu::packed]] LinkEventItem {
    std::int32_t eventNo = 0;
    std::int32_t conditionNo = 0;
    double time = 0;
    double activeTime = 0;
    std::int16_t changeMask = 0;
    std::int16_t state = 0;
    std::int16_t severity = 0;
    std::int8_t eventType = {};
    std::int8_t conditionType = {};
    double limitValue = 0;
    std::int32_t pointNo = 0;
    PointStatusWord pointStatus;
    std::int8_t valueType = {};
    std::uint8_t valueLength = 0;
    std::uint8_t textLength = 0;
    std::uint8_t reserved = 0;
    std::int32_t ackCookie = 0;
    std::int32_t ackUserNo = 0;
};
static_assert(sizeof(LinkEventItem) == 60);

// Room that is enough for any packed point or event.
constexpr int kLinkPointMaxSize = 28;
constexpr int kLinkEventMaxSize = 196;

}  // namespace velmora
