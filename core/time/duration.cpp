#include "core/time/duration.h"

#include "core/numbers/floats.h"
#include "platform/os/numbers.h"

namespace velmora {

DtRecord TmDecodeTime(double milliseconds) {
    const double magnitude = std::fabs(milliseconds);
    const double days = ftrunc(magnitude / kMsPerDay);
    const int rest = RoundClamped<int>(magnitude - days * kMsPerDay);
    return {
        .day = TruncateClamped<int>(days),
        .hour = rest / kMsPerHour,
        .minute = rest % kMsPerHour / kMsPerMinute,
        .second = rest % kMsPerMinute / kMsPerSecond,
        .millisecond = rest % kMsPerSecond,
        .sign = fisneg(milliseconds) ? -1 : 1,
    };
}

double TmEncodeTime(const DtRecord& fields) {
    const double magnitude = double{kMsPerDay} * fields.day + double{kMsPerHour} * fields.hour +
                             double{kMsPerMinute} * fields.minute + double{kMsPerSecond} * fields.second +
                             fields.millisecond;
    return magnitude * fields.sign;
}

TimeValidity TmValidateTime(double milliseconds) {
    if (fisnan(milliseconds)) return kTimeNotANumber;
    if (milliseconds < -kMaxDuration) return kTimeBelowRange;
    return milliseconds > kMaxDuration ? kTimeAboveRange : kTimeValid;
}

int TmCompareTime(double a, double b) {
    return fcompare(a, b, 1.0);
}

}  // namespace velmora
