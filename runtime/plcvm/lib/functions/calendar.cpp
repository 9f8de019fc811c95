#include "runtime/plcvm/lib/functions/calendar.h"

#include <algorithm>
#include <cstdint>

namespace velmora {
namespace {

constexpr int kMonthsPerYear = 12;
constexpr int kDecadesPerMonth = 3;
constexpr int kDaysPerDecade = 10;
constexpr int kDaysPerCommonYear = 365;
constexpr int kWeeksPerCommonYear = 52;
constexpr int kWednesday = 3;
constexpr int kThursday = 4;

std::optional<TzRecord> libraryZone;

double ToLocal(double utc) {
    return DtUtcTimeToTzTime(utc, VmGetTimeZone());
}

double ToUtc(double local) {
    return DtTzTimeToUtcTime(local, VmGetTimeZone());
}

struct Split {
    std::int64_t day;
    int milliseconds;
};

Split SplitDateTime(double dateTime) {
    int milliseconds = 0;
    const int day = DtSplitDateTime(dateTime, milliseconds);
    return {day, milliseconds};
}

// Moves a field that counts from 1 to `period`, and gives what carries over into the next greater field.
std::int64_t Advance(int& field, std::int64_t steps, int period) {
    const std::int64_t total = field - 1 + steps;
    const std::int64_t rest = (total % period + period) % period;
    field = static_cast<int>(rest) + 1;
    return (total - rest) / period;
}

void AddMonths(DtRecord& fields, std::int64_t months) {
    constexpr std::int64_t kFarYear = 1'000'000;  // far beyond any valid date, and safe to compute with
    const std::int64_t year = fields.year + Advance(fields.month, months, kMonthsPerYear);
    fields.year = static_cast<int>(std::clamp(year, -kFarYear, kFarYear));
}

double IncMonths(double utc, std::int64_t months) {
    if (months == 0) return utc;
    DtRecord fields = DtUnpack(utc);
    AddMonths(fields, months);
    fields.day = std::min(fields.day, DtDaysInMonth(fields.year, fields.month));
    return DtPack(fields);
}

double IncDays(double utc, double days) {
    return days == 0 ? utc : ToUtc(ToLocal(utc) + days);
}

double ReportDayOffset(int hour, int minute) {
    return static_cast<double>(hour) * kMsPerHour + static_cast<double>(minute) * kMsPerMinute;
}

// The beginning of the report day `day`, or of its neighbour by `step` if that beginning is `utc` itself.
double ReportDayApartFrom(double utc, std::int64_t day, double offset, int step) {
    const double beginning = ToUtc(static_cast<double>(day) + offset / kMsPerDay);
    return DtCompareDateTime(beginning, utc) == 0 ? beginning + step : beginning;
}

int WeekdayOfNewYear(double utc) {
    return DtDayOfWeek(DtBeginOfYear(utc));
}

// Counted from 1 on the Monday of the year's first week; below 1 for the days of January before it.
int DayOfWeekYear(double utc) {
    const int newYear = WeekdayOfNewYear(utc);
    return DtDayOfYear(utc) + newYear - 1 - (newYear <= kThursday ? 0 : kDaysPerWeek);
}

}  // namespace

const TzRecord& VmGetTimeZone() {
    if (!libraryZone) TzGetSystemTimeZone(libraryZone.emplace());
    return *libraryZone;
}

int VmSetTimeZone(const std::optional<TzRecord>& zone) {
    if (zone && TzValidateTimeZone(*zone) != kTzValid) return -1;
    libraryZone = zone;
    return 0;
}

double DtNow() {
    return DtGetUtcTime();
}

double DtPack(const DtRecord& local) {
    return ToUtc(DtEncodeDateTime(local));
}

DtRecord DtUnpack(double utc) {
    bool daylight = false;
    DtRecord fields = DtDecodeDateTime(DtUtcTimeToTzTime(utc, VmGetTimeZone(), &daylight));
    fields.sign = daylight ? 1 : 0;
    return fields;
}

int DtYear(double utc) {
    return DtUnpack(utc).year;
}

int DtMonth(double utc) {
    return DtUnpack(utc).month;
}

int DtDay(double utc) {
    return DtUnpack(utc).day;
}

int DtHour(double utc) {
    return DtUnpack(utc).hour;
}

int DtMinute(double utc) {
    return DtUnpack(utc).minute;
}

int DtSecond(double utc) {
    return DtUnpack(utc).second;
}

int DtMillisecond(double utc) {
    return DtUnpack(utc).millisecond;
}

int DtDecade(double utc) {
    return DtUnpack(utc).tenDays;
}

int DtDayOfWeek(double utc) {
    return DtUnpack(utc).dayOfWeek;
}

int DtDayOfYear(double utc) {
    return DtUnpack(utc).dayOfYear;
}

int DtWeekOfYear(double utc) {
    // The count of steps is bounded because a step does not move NaN or a huge value.
    for (int step = 0; step < kDaysPerWeek && DayOfWeekYear(utc) < 1; ++step) utc -= 1;
    const int week = (DayOfWeekYear(utc) + kDaysPerWeek - 1) / kDaysPerWeek;
    return week >= 1 && week <= DtWeeksInYear(utc) ? week : 1;
}

bool DtIsDst(double utc) {
    return DtUnpack(utc).sign != 0;
}

bool DtIsLeapYear(double utc) {
    return DtIsLeapYear(DtYear(utc));
}

int DtDaysInMonth(double utc) {
    const DtRecord fields = DtUnpack(utc);
    return DtDaysInMonth(fields.year, fields.month);
}

int DtDaysInYear(double utc) {
    return kDaysPerCommonYear + (DtIsLeapYear(utc) ? 1 : 0);
}

int DtWeeksInYear(double utc) {
    const int newYear = WeekdayOfNewYear(utc);
    const bool longYear = newYear == kThursday || (newYear == kWednesday && DtIsLeapYear(utc));
    return kWeeksPerCommonYear + (longYear ? 1 : 0);
}

double DtIncYear(double utc, int years) {
    return IncMonths(utc, std::int64_t{years} * kMonthsPerYear);
}

double DtIncMonth(double utc, int months) {
    return IncMonths(utc, months);
}

double DtIncDecade(double utc, int decades) {
    if (decades == 0) return utc;
    DtRecord fields = DtUnpack(utc);
    const int oldDecade = fields.tenDays;
    AddMonths(fields, Advance(fields.tenDays, decades, kDecadesPerMonth));
    const int lastDay =
        fields.tenDays < kDecadesPerMonth ? fields.tenDays * kDaysPerDecade : DtDaysInMonth(fields.year, fields.month);
    fields.day = std::min(fields.day + (fields.tenDays - oldDecade) * kDaysPerDecade, lastDay);
    return DtPack(fields);
}

double DtIncWeek(double utc, int weeks) {
    return IncDays(utc, static_cast<double>(weeks) * kDaysPerWeek);
}

double DtIncDay(double utc, int days) {
    return IncDays(utc, days);
}

double DtBeginOfYear(double utc) {
    return DtPack({.year = DtYear(utc), .month = 1, .day = 1});
}

double DtBeginOfMonth(double utc) {
    const DtRecord fields = DtUnpack(utc);
    return DtPack({.year = fields.year, .month = fields.month, .day = 1});
}

double DtBeginOfDecade(double utc) {
    return DtBeginOfMonth(utc) + (DtDecade(utc) - 1) * kDaysPerDecade;
}

double DtBeginOfWeek(double utc) {
    return DtBeginOfDay(utc) - (DtDayOfWeek(utc) - 1);
}

double DtBeginOfDay(double utc) {
    const DtRecord fields = DtUnpack(utc);
    return DtPack({.year = fields.year, .month = fields.month, .day = fields.day});
}

double DtReportDayPrev(double utc, int hour, int minute) {
    const auto [day, milliseconds] = SplitDateTime(ToLocal(utc));
    const double offset = ReportDayOffset(hour, minute);
    return ReportDayApartFrom(utc, offset < milliseconds ? day : day - 1, offset, -1);
}

double DtReportDayNext(double utc, int hour, int minute) {
    const auto [day, milliseconds] = SplitDateTime(ToLocal(utc));
    const double offset = ReportDayOffset(hour, minute);
    return ReportDayApartFrom(utc, milliseconds >= offset ? day + 1 : day, offset, +1);
}

int DtReportDaysCount(double from, double to, int hour, int minute) {
    const int sign = DtCompareDateTime(to, from);
    const double earlier = sign > 0 ? from : to;
    const double later = sign > 0 ? to : from;
    const std::int64_t dayAfter = SplitDateTime(DtReportDayNext(later, hour, minute)).day;
    const std::int64_t dayBefore = SplitDateTime(DtReportDayPrev(DtIncDateTime(earlier, 1), hour, minute)).day;
    return static_cast<int>(sign * (dayAfter - dayBefore - 1));
}

}  // namespace velmora
