#include "core/points/point_liveness.h"

namespace velmora {
namespace {

struct Fault {
    PointStatusWord has;     // all of these bits,
    PointStatusWord unless;  // none of these,
    bool noValue = false;    // or, instead of the bits, a time before the first value
    NotLiveReason reason;
    ValueLiveness liveness;
    std::int32_t opcQuality;
};

using enum PointStatus;

// In order of precedence: the first that holds names the reason and the OPC quality.
constexpr Fault kFaults[] = {
    // A lost link leaves a value that was good when it came; one that was invalid stays invalid.
    {.has = NetError,
     .unless = Invalid,
     .reason = NotLiveReason::NoLink,
     .liveness = ValueLiveness::Old,
     .opcQuality = 0x44},  // uncertain, last usable value
    {.has = ConfigError,
     .reason = NotLiveReason::ConfigError,
     .liveness = ValueLiveness::Unusable,
     .opcQuality = 0x04},  // bad, configuration error
    {.has = IoDisabled,
     .reason = NotLiveReason::Disabled,
     .liveness = ValueLiveness::Unusable,
     .opcQuality = 0x1C},  // bad, out of service
    {.has = Init,
     .reason = NotLiveReason::AwaitingFirst,
     .liveness = ValueLiveness::Unusable,
     .opcQuality = 0x20},  // bad, waiting for initial data
    {.has = IoError,
     .reason = NotLiveReason::IoError,
     .liveness = ValueLiveness::Old,
     .opcQuality = 0x0C},  // bad, device failure
    {.noValue = true,
     .reason = NotLiveReason::NeverReceived,
     .liveness = ValueLiveness::Unusable,
     .opcQuality = 0x18},  // bad, communication failure
    {.has = Invalid, .reason = NotLiveReason::Invalid, .liveness = ValueLiveness::Unusable, .opcQuality = 0x00},  // bad
};

constexpr PointStatusWord kFaultBits = [] {
    PointStatusWord bits;
    for (const Fault& fault : kFaults) bits.Set(fault.has);
    return bits;
}();

bool Holds(const Fault& fault, PointStatusWord status, double time) {
    if (fault.noValue) return time < kFirstValueTime;
    return status.HasAll(fault.has) && !status.HasAny(fault.unless);
}

}  // namespace

PointLiveness PointLivenessOf(PointStatusWord status, double time) {
    PointLiveness result;
    // Nearly every point is live: one test.
    if (!status.HasAny(kFaultBits) && time >= kFirstValueTime) return result;
    for (const Fault& fault : kFaults) {
        if (!Holds(fault, status, time)) continue;
        if (result.Live()) {
            result.reason = fault.reason;
            result.liveness = fault.liveness;
            result.opcQuality = fault.opcQuality;
        }
        (fault.liveness == ValueLiveness::Old ? result.old : result.unusable) = true;
    }
    return result;
}

}  // namespace velmora
