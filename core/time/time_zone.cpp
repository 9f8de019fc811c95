#include "core/time/time_zone.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "core/time/date_time.h"

namespace velmora {
namespace {

struct ProcessZone {
    std::mutex mutex;
    std::optional<TzRecord> zone;
};

// Never destroyed: messages are still stamped while the process exits.
ProcessZone& TheProcessZone() {
    static ProcessZone& state = *new ProcessZone;
    return state;
}

bool IsValidBias(std::int64_t bias) {
    return std::abs(bias) <= kSecondsPerDay;
}

bool IsValidName(std::string_view name) {
    return name.size() >= kTzMinNameLength && name.size() <= kTzMaxNameLength;
}

bool IsValidRule(const TzRule& rule) {
    return rule.month >= 1 && rule.month <= 12 && rule.week >= 1 && rule.week <= kTzLastWeek && rule.weekday >= 0 &&
           rule.weekday < kDaysPerWeek && rule.time >= 0 && rule.time < kSecondsPerDay;
}

double InDays(int seconds) {
    return static_cast<double>(seconds) / kSecondsPerDay;
}

double ChangeIn(int year, const TzRule& rule) {
    const double firstDay = DtEncodeDateTime({.year = year, .month = rule.month, .day = 1});
    const int toWeekday =
        (rule.weekday % kDaysPerWeek - DtDecodeDateTime(firstDay).dayOfWeek + kDaysPerWeek) % kDaysPerWeek;
    double offset = (rule.week - 1.0) * kDaysPerWeek + toWeekday;
    if (offset >= DtDaysInMonth(year, rule.month)) offset -= kDaysPerWeek;
    return firstDay + offset + InDays(rule.time);
}

// Each change is given in the time in force before it; the shifts bring both onto the clock that `time` is read from.
bool IsDaylightTime(double time, const TzRecord& zone, double startShift, double endShift) {
    if (!zone.HasDaylightTime()) return false;
    const int year = DtDecodeDateTime(time).year;
    const bool started = DtCompareDateTime(time, ChangeIn(year, zone.daylightRule) + startShift) >= 0;
    const bool ended = DtCompareDateTime(time, ChangeIn(year, zone.standardRule) + endShift) >= 0;
    const bool spansNewYear = zone.daylightRule.month >= zone.standardRule.month;
    return spansNewYear ? started || !ended : started && !ended;
}

}  // namespace

TzValidity TzValidateTimeZone(const TzRecord& zone) {
    if (!IsValidBias(zone.bias)) return kTzBadBias;
    if (!IsValidName(zone.standardName)) return kTzBadStandardName;
    if (zone.standardBias != 0) return kTzBadStandardBias;
    if (!zone.HasDaylightTime()) return kTzValid;
    if (!IsValidName(zone.daylightName)) return kTzBadDaylightName;
    if (!IsValidBias(std::int64_t{zone.bias} + zone.daylightBias)) return kTzBadDaylightBias;
    if (!IsValidRule(zone.standardRule)) return kTzBadStandardRule;
    return IsValidRule(zone.daylightRule) ? kTzValid : kTzBadDaylightRule;
}

TzRecord TzGetTimeZone() {
    ProcessZone& process = TheProcessZone();
    const std::scoped_lock lock{process.mutex};
    if (!process.zone) {
        TzRecord system;
        if (TzGetSystemTimeZone(system) != 0) return {};
        process.zone = system;
    }
    return *process.zone;
}

int TzSetTimeZone(const std::optional<TzRecord>& zone) {
    if (zone && TzValidateTimeZone(*zone) != kTzValid) return -1;
    ProcessZone& process = TheProcessZone();
    const std::scoped_lock lock{process.mutex};
    process.zone = zone;
    return 0;
}

double DtUtcTimeToTzTime(double utc, const TzRecord& zone, bool* isDaylight) {
    const double standard = utc - InDays(zone.bias);
    const bool daylight = IsDaylightTime(standard, zone, 0, InDays(zone.daylightBias));
    if (isDaylight) *isDaylight = daylight;
    return daylight ? standard - InDays(zone.daylightBias) : standard;
}

double DtTzTimeToUtcTime(double local, const TzRecord& zone, bool* isDaylight) {
    const double utc = local + InDays(zone.bias);
    const bool daylight = IsDaylightTime(local, zone, -InDays(zone.daylightBias), 0);
    if (isDaylight) *isDaylight = daylight;
    return daylight ? utc + InDays(zone.daylightBias) : utc;
}

double DtUtcTimeToLocalTime(double utc) {
    return DtUtcTimeToTzTime(utc, TzGetTimeZone());
}

double DtLocalTimeToUtcTime(double local) {
    return DtTzTimeToUtcTime(local, TzGetTimeZone());
}

double DtGetLocalTime() {
    return DtUtcTimeToLocalTime(DtGetUtcTime());
}

int DtSetLocalTime(double local) {
    return DtSetUtcTime(DtLocalTimeToUtcTime(local));
}

}  // namespace velmora
