// The three ports of a node. The data and the event port work alike, and differ only in what is listed here.
// Both ends of a port take its numbers and names from the same row.
#pragma once

#include <string_view>

#include "runtime/link/protocol/node_packets.h"

namespace velmora {

struct NodeStream {
    int defaultPort = 0;
    int protocol = 0;
    NodePacketType startType = {};
    std::string_view startName;
    NodePacketType packetType = {};
    std::string_view packetName;
    std::string_view recordName;
};

inline constexpr NodeStream kDataStream{
    .defaultPort = 8710,
    .protocol = 8,
    .startType = NodePacketType::StartDt,
    .startName = "STARTDT",
    .packetType = NodePacketType::Points,
    .packetName = "POINTS",
    .recordName = "point",
};

inline constexpr NodeStream kEventStream{
    .defaultPort = 8711,
    .protocol = 1,
    .startType = NodePacketType::StartAe,
    .startName = "STARTAE",
    .packetType = NodePacketType::Events,
    .packetName = "EVENTS",
    .recordName = "event",
};

constexpr int kControlPort = 8712;
constexpr int kControlProtocol = 8;

}  // namespace velmora
