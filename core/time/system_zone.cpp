// libc does not give a zone's rules away, so they are read off this year's clock changes.
#include <ctime>
#include <vector>

#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

struct ClockChange {
    std::time_t moment;
    int offsetBefore;  // seconds east of Greenwich
    int offsetAfter;
};

int OffsetAt(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return static_cast<int>(local.tm_gmtoff);
}

ClockChange ChangeBetween(std::time_t before, std::time_t after) {
    const int offsetBefore = OffsetAt(before);
    while (after - before > 1) {
        const std::time_t middle = before + (after - before) / 2;
        (OffsetAt(middle) == offsetBefore ? before : after) = middle;
    }
    return {.moment = after, .offsetBefore = offsetBefore, .offsetAfter = OffsetAt(after)};
}

std::time_t StartOf(int year) {
    return DtDateTimeToUnixTime(DtEncodeDateTime({.year = year, .month = 1, .day = 1}));
}

std::vector<ClockChange> ChangesIn(int year) {
    std::vector<ClockChange> changes;
    const std::time_t end = StartOf(year + 1);
    for (std::time_t day = StartOf(year); day < end; day += kSecondsPerDay) {
        const std::time_t next = day + kSecondsPerDay;
        if (OffsetAt(day) != OffsetAt(next)) changes.push_back(ChangeBetween(day, next));
    }
    return changes;
}

TzRule RuleOf(const ClockChange& change) {
    const DtRecord local = DtDecodeDateTime(DtUnixTimeToDateTime(change.moment + change.offsetBefore));
    const bool inLastWeek = local.day + kDaysPerWeek > DtDaysInMonth(local.year, local.month);
    return {
        .month = local.month,
        .week = inLastWeek ? kTzLastWeek : (local.day - 1) / kDaysPerWeek + 1,
        .weekday = local.dayOfWeek % kDaysPerWeek,
        .time = (local.hour * kMsPerHour + local.minute * kMsPerMinute) / kMsPerSecond,
    };
}

}  // namespace

int TzGetSystemTimeZone(TzRecord& zone) {
    tzset();
    const double now = DtGetUtcTime();
    zone = {.bias = -OffsetAt(DtDateTimeToUnixTime(now)), .standardName = "MSK"};

    const std::vector<ClockChange> changes = ChangesIn(DtDecodeDateTime(now).year);
    const bool goesThereAndBack = changes.size() == 2 && changes[0].offsetBefore == changes[1].offsetAfter;
    if (!goesThereAndBack) return 0;

    const bool forwardFirst = changes[0].offsetAfter > changes[0].offsetBefore;
    const ClockChange& forward = forwardFirst ? changes[0] : changes[1];
    const ClockChange& back = forwardFirst ? changes[1] : changes[0];
    zone.bias = -forward.offsetBefore;
    zone.standardRule = RuleOf(back);
    zone.daylightName = "MSD";
    zone.daylightBias = forward.offsetBefore - forward.offsetAfter;
    zone.daylightRule = RuleOf(forward);
    return 0;
}

int TzSetSystemTimeZone(const TzRecord& /*zone*/) {
    return FailWith(kErrorNotSupported);
}

}  // namespace velmora
