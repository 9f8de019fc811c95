// What a point's status and time say of its value to everything that serves or shows it: whether the value is live,
// and if not, why. Every port takes its answer from this one table, so that no port shows as good what another shows
// as stale: IEC 60870-5 as IV or NT, Modbus as a refused read, OPC as its quality, FT3 as its invalid flag.
#pragma once

#include <cstdint>

#include "core/records/point_status.h"
#include "platform/os/export.h"

namespace velmora {

enum class ValueLiveness : std::uint8_t {
    Live,
    Old,       // it was good when it came, and nothing renews it now
    Unusable,  // there is no value to go by
};

enum class NotLiveReason : std::uint8_t {
    None,
    NoLink,         // NET: the owning node is out of reach
    ConfigError,    // CFG, also the mark of a keeper task that died or hung (CFG FALSE)
    Disabled,       // OFF: its input is switched off
    AwaitingFirst,  // INIT: its keeper has not written it yet
    IoError,        // IO: the last reading failed
    NeverReceived,  // no value has come since the runtime started
    Invalid,        // FALSE: the point's own rules reject the value
};

struct PointLiveness {
    NotLiveReason reason = NotLiveReason::None;
    ValueLiveness liveness = ValueLiveness::Live;
    std::int32_t opcQuality = 0;  // the OPC quality of the first fault that holds; the caller refines a live one
    bool old = false;             // some fault makes the value only old: IEC 60870-5 NT
    bool unusable = false;        // some fault leaves no usable value: IEC 60870-5 IV

    bool Live() const { return liveness == ValueLiveness::Live; }
};

// A time below this (1900-01-01) is that of a point that has had no value yet.
constexpr double kFirstValueTime = 2.0;

// The first fault of the table that holds gives the reason; `old` and `unusable` gather all faults that hold.
// Leave out the time where only values that have come are at hand.
VELMORA_API PointLiveness PointLivenessOf(PointStatusWord status, double time = kFirstValueTime);

inline bool IsPointLive(PointStatusWord status, double time = kFirstValueTime) {
    return PointLivenessOf(status, time).Live();
}

}  // namespace velmora
