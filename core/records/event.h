// An event, the chain of conditions that raise it, and its run-time state.
// The administrator links the chains; the queue manager evaluates them.
#pragma once

#include <cstdint>

#include "core/records/point.h"

namespace velmora {

enum class EventType : std::int32_t {
    None = 0,
    System = 1,
    User = 2,
    Status = 3,
    Digital = 4,
    Limit = 5,
    Analog = 6,
    Deviation = 7,
    RateOfChange = 8,
    BitPattern = 9,
};

enum class ConditionType : std::int32_t {
    None = 0,
    Norm = 1,
    HHH = 2,
    HH = 3,
    H = 4,
    NH = 5,
    LLL = 6,
    LL = 7,
    L = 8,
    NL = 9,
    RateOfChange = 10,
    GE = 11,
    LE = 12,
    EQ = 13,
    NE = 14,
    BitSet = 15,
    BitClear = 16,
};

enum class EventFlags : std::uint32_t {
    Archive = 0x1,     // F_ARCHIVE
    MonoA = 0x10,      // F_AB_MONO 1: exists on computer A only
    MonoB = 0x20,      // F_AB_MONO 2
    Disabled = 0x400,  // F_DISABLED
};
VELMORA_FLAGS(EventFlags);

enum class ConditionFlags : std::uint32_t {
    AckRequired = 0x2,  // F_ACK_REQUIRED
    Disabled = 0x400,   // F_DISABLED
};
VELMORA_FLAGS(ConditionFlags);

enum class EventState : std::uint32_t {
    Enabled = 0x1,
    Active = 0x2,
    Acknowledged = 0x4,
};
VELMORA_FLAGS(EventState);

enum class EventChangeMask : std::uint32_t {
    Active = 0x1,
    Acknowledged = 0x2,
    Enabled = 0x4,
    Condition = 0x20,
    Identity = 0x100,
};
VELMORA_FLAGS(EventChangeMask);

struct [[gnu::packed]] EventRecord {
    std::int32_t eventNo = 0;  // 0 in a free slot
    std::int32_t eventId = 0;
    std::int32_t idno = 0;
    EventType eventType = {};
    FlagSet<EventFlags> flags;
    std::int32_t nodeNo = 0;
    std::int32_t aggrNo = 0;
    std::int32_t sourcePointNo = 0;
    std::int32_t statePointNo = 0;
    double deadband = 0;
    double euDeadband = 0;  // derived by the administrator
    std::int32_t activateDelay = 0;
    std::int32_t soundNo = 0;
    std::int32_t soundRepeat = 0;
    InfoLevel infoLevel = {};
    std::int32_t grantLevel = 0;
    std::uint32_t grantMask = 0;
    FixedText<32> eventName;
    FixedText<128> description;
    FixedText<128> baseText;
    std::int32_t firstCondition = 0;  // 0 when there is none
};
static_assert(sizeof(EventRecord) == 368);

struct [[gnu::packed]] ConditionRecord {
    std::int32_t conditionNo = 0;  // 0 in a free slot
    std::int32_t conditionId = 0;
    std::int32_t idno = 0;
    std::int32_t eventNo = 0;
    ConditionType conditionType = {};
    std::int32_t conditionIndex = 0;
    std::int32_t severity = 0;
    FlagSet<ConditionFlags> flags;
    std::int32_t sourcePointNo = 0;
    std::int32_t statePointNo = 0;
    std::int32_t limitPointNo = 0;
    double limitValue = 0;
    double deadband = 0;
    std::uint8_t reserved[8] = {};
    std::int32_t activateDelay = 0;
    std::int32_t soundNo = 0;
    std::int32_t soundRepeat = 0;
    FixedText<128> msgText;
    std::int32_t nextCondition = 0;  // 0 ends the chain
};
static_assert(sizeof(ConditionRecord) == 212);

// Times are UTC.
struct [[gnu::packed]] EventRuntime {
    double time = 0;  // of the last change
    FlagSet<EventChangeMask> changeMask;
    FlagSet<EventState> state;
    std::int32_t severity = 0;
    FixedText<128> text;
    EventType eventType = {};
    ConditionType conditionType = {};
    std::int32_t conditionNo = 0;  // the active condition
    double limitValue = 0;
    TBasicType valueType = {};
    std::int32_t pointNo = 0;
    PointStatusWord pointStatus;
    double pointValue = 0;
    std::int32_t ackCookie = 0;
    std::int32_t ackUserNo = 0;
    double activeTime = 0;
    double inactiveTime = 0;
    double conditionTime = 0;
    double ackTime = 0;
};
static_assert(sizeof(EventRuntime) == 228);

}  // namespace velmora
