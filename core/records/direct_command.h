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

// How a command that was given with a request for its outcome has ended. The first three have succeeded.
enum class DirectResult : std::int32_t {
    Taken = 1,      // this node's own point or event: carried out in the control manager's turn
    Confirmed = 2,  // the owning node has carried it out in its turn
    Handed = 3,     // handed to an owning node of the previous generation, which confirms nothing
    Refused = -1,   // refused here: an unknown point, a value its type cannot hold, a point in simulation
    NoConnection = -2,
    NotConfirmed = -3,  // no confirmation in time: the connection was reset, so it will not be carried out later
    RefusedByOwner = -4,
    TooLate = -5,     // it reached the owning node after its time and was not carried out
    Unanswered = -6,  // the owning node was told to carry it out, but its answer did not come: it may have been
};

// The reply to a command sent as a request, in the payload of the DIRECT queue.
struct [[gnu::packed]] DirectOutcome {
    DirectResult result = {};
    std::int32_t nodeNo = 0;  // of the owning node, when it is another
    std::int32_t reserved[3] = {};
};
static_assert(sizeof(DirectOutcome) == sizeof(DirectCommand));

constexpr bool Succeeded(DirectResult result) {
    return static_cast<std::int32_t>(result) > 0;
}

}  // namespace velmora
