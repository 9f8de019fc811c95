// A control command: what operators, masters and data servers ask the control manager to do.
// The receiver reads only the fields that belong to the command's code.
#pragma once

#include <cstdint>

#include "core/records/flag_set.h"

namespace velmora {

enum class DirectCommandCode : std::int32_t {
    None = 0,
    SetStatus = 1027,
    SetValue = 1028,
    SetTime = 1031,
    MasterSetStatus = 1037,
    MasterSetValue = 1038,
    AckEvent = 1057,
};

// Modes of SetValue.
constexpr std::int32_t kDirectImpulse = 1;
constexpr std::int32_t kDirectLevel = 2;

// Modes of SetStatus.
constexpr std::int32_t kDirectStatusSet = 1;
constexpr std::int32_t kDirectStatusClear = 2;
constexpr std::int32_t kDirectStatusNew = 3;

// Added to a mode by a sender that acts for an upstream master.
constexpr std::int32_t kDirectFromMaster = 0x100;

struct [[gnu::packed]] DirectCommand {
    DirectCommandCode code = {};
    std::int32_t mode = 0;    // AckEvent: the user's number
    std::int32_t number = 0;  // of the point or the event
    union [[gnu::packed]] {
        double value = 0;          // SetValue; SetTime: the time, UTC
        std::uint32_t statusMask;  // SetStatus
        std::int32_t cookie;       // AckEvent
    };
};
static_assert(sizeof(DirectCommand) == 20);

}  // namespace velmora
