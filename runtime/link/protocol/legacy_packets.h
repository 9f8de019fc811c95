// The packets of the previous generation's data and control protocols, which a node still serves to older clients.
// They carry no size: the code in front fixes the length.
#pragma once

#include <cstdint>

namespace velmora {

enum class LegacyRequestCode : std::int32_t {
    Subscribe = 41,
    GetData = 42,
    GetArchive = 43,
    Calibrate = 51,
    Synchronize = 52,
    Cid = 60,
    Ping = 2003,
};

// Every request but CID and PING.
struct [[gnu::packed]] LegacyDataRequest {
    LegacyRequestCode code = {};
    double since = 0;  // UTC
};
static_assert(sizeof(LegacyDataRequest) == 12);

constexpr std::int32_t kLegacyPointsType = 2003;

// Followed by its records.
struct [[gnu::packed]] LegacyPointsPacket {
    std::int32_t type = kLegacyPointsType;
    double time = 0;  // UTC
    std::int32_t status = 1;
    std::int32_t count = 0;
    std::int32_t recordBytes = 0;
};
static_assert(sizeof(LegacyPointsPacket) == 24);

struct [[gnu::packed]] LegacyPointRecord {
    std::uint16_t number = 0;
    std::uint32_t status = 0;
    double rawValue = 0;
    double time = 0;  // UTC
};
static_assert(sizeof(LegacyPointRecord) == 22);

enum class LegacyControlCode : std::uint16_t {
    Blocking = 0,
    SetStatus = 1027,
    SetValue = 1028,
    SetTime = 1031,
    Ping = 0xFFFF,
};

struct [[gnu::packed]] LegacyBlockingPacket {
    LegacyControlCode code = LegacyControlCode::Blocking;
    std::uint16_t count = 0;
};
static_assert(sizeof(LegacyBlockingPacket) == 4);

struct [[gnu::packed]] LegacyTime {
    std::int32_t seconds;  // since 1970, UTC
    std::int32_t nanoseconds;
};

// A command.
struct [[gnu::packed]] LegacyControlPacket {
    LegacyControlCode code = {};
    std::int32_t setType = 0;
    std::int32_t number = 0;
    union [[gnu::packed]] {
        double rawValue = 0;
        std::uint32_t statusMask;
        LegacyTime time;
    };
};
static_assert(sizeof(LegacyControlPacket) == 18);

}  // namespace velmora
