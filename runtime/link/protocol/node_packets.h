// The packets that nodes exchange on their data, event and control ports (docs/reference/node-link.md).
// POINTS and EVENTS are link packets, whose header begins like every other packet's.
#pragma once

#include <cstdint>

#include "core/records/direct_command.h"
#include "core/records/fixed_text.h"

namespace velmora {

enum class NodePacketType : std::int32_t {
    StartAe = 30,
    StartDt = 41,
    Init = 60,
    State = 61,
    Test = 70,
    Points = 2014,
    Direct = 2014,  // on the control port
    Events = 2018,
};

// What a client may ask to resume after, in place of a packet's number.
constexpr double kFromOldestPacket = -1;
constexpr double kFromPresentState = -2;

using ProjectGuid = FixedText<40>;

struct [[gnu::packed]] NodePacketHeader {
    NodePacketType type = {};
    std::int32_t size = 0;  // the header included
};
static_assert(sizeof(NodePacketHeader) == 8);

struct [[gnu::packed]] NodeInitPacket {
    NodePacketHeader header{NodePacketType::Init, sizeof(NodeInitPacket)};
    std::int32_t protocol = 0;
};
static_assert(sizeof(NodeInitPacket) == 12);

struct [[gnu::packed]] NodeStatePacket {
    NodePacketHeader header{NodePacketType::State, sizeof(NodeStatePacket)};
    std::int32_t protocol = 0;
    std::int32_t startTime = 0;  // of the serving runtime, in seconds since 1970; only ever compared
    ProjectGuid project = {};
};
static_assert(sizeof(NodeStatePacket) == 56);

struct [[gnu::packed]] NodeStartPacket {
    NodePacketHeader header{NodePacketType::StartDt, sizeof(NodeStartPacket)};
    double lastPacketNo = 0;
    std::int32_t reserved = 0;
};
static_assert(sizeof(NodeStartPacket) == 20);

struct [[gnu::packed]] NodeTestPacket {
    NodePacketHeader header{NodePacketType::Test, sizeof(NodeTestPacket)};
};
static_assert(sizeof(NodeTestPacket) == 8);

struct [[gnu::packed]] NodeDirectPacket {
    NodePacketHeader header{NodePacketType::Direct, sizeof(NodeDirectPacket)};
    DirectCommand command = {};
};
static_assert(sizeof(NodeDirectPacket) == 28);

}  // namespace velmora
