#include "core/time/date_time.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "core/numbers/floats.h"
#include "platform/os/last_error.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr int kMonthsPerYear = 12;
constexpr int kLastYear = 9999;
constexpr int kDaysBeforeDayZero = 693594;  // counted from 0001-01-01 as day 1
constexpr int kYearWindow = 50;
constexpr int kNanosecondsPerMs = 1'000'000;

// Far outside the valid range, yet inside that of std::chrono::year.
constexpr std::int64_t kFarthestDay = 10'000'000;

bool InRange(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
}

bool FieldsAreValid(const DtRecord& fields) {
    return InRange(fields.year, 1, kLastYear) && InRange(fields.day, 1, DtDaysInMonth(fields.year, fields.month)) &&
           InRange(fields.hour, 0, 23) && InRange(fields.minute, 0, 59) && InRange(fields.second, 0, 59) &&
           InRange(fields.millisecond, 0, 999);
}

std::int64_t DayNumber(const DtRecord& fields) {
    const std::int64_t months = std::int64_t{fields.year} * kMonthsPerYear + fields.month - 1;
    const int monthsBefore = static_cast<int>((months % kMonthsPerYear + kMonthsPerYear) % kMonthsPerYear);
    const std::int64_t year = (months - monthsBefore) / kMonthsPerYear;

    const std::int64_t yearsBefore = year - 1;
    std::int64_t days = 365 * yearsBefore + yearsBefore / 4 - yearsBefore / 100 + yearsBefore / 400;
    for (int month = 1; month <= monthsBefore; ++month) days += DtDaysInMonth(static_cast<int>(year % 400), month);
    return days + fields.day - kDaysBeforeDayZero;
}

}  // namespace

bool DtIsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DtDaysInMonth(int year, int month) {
    constexpr int kDays[kMonthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    constexpr int kFebruary = 2;
    if (!InRange(month, 1, kMonthsPerYear)) return 0;
    return kDays[month - 1] + (month == kFebruary && DtIsLeapYear(year) ? 1 : 0);
}

int DtSplitDateTime(double dateTime, int& milliseconds) {
    const auto total = RoundClamped<std::int64_t>(dateTime * kMsPerDay);
    milliseconds = static_cast<int>(std::abs(total % kMsPerDay));
    return static_cast<int>(std::clamp(total / kMsPerDay, -kFarthestDay, kFarthestDay));
}

DtRecord DtDecodeDateTime(double dateTime) {
    using namespace std::chrono;
    int ms = 0;
    const sys_days date{days{DtSplitDateTime(dateTime, ms) - kUnixEpochDay}};
    const year_month_day calendar{date};
    const int dayOfMonth = static_cast<int>(unsigned{calendar.day()});
    return {
        .year = int{calendar.year()},
        .month = static_cast<int>(unsigned{calendar.month()}),
        .day = dayOfMonth,
        .hour = ms / kMsPerHour,
        .minute = ms % kMsPerHour / kMsPerMinute,
        .second = ms % kMsPerMinute / kMsPerSecond,
        .millisecond = ms % kMsPerSecond,
        .tenDays = std::min((dayOfMonth - 1) / 10 + 1, 3),
        .dayOfWeek = static_cast<int>(weekday{date}.iso_encoding()),
        .dayOfYear = static_cast<int>((date - sys_days{calendar.year() / January / 1}).count()) + 1,
    };
}

double DtEncodeDateTime(const DtRecord& fields, int* code) {
    if (code) *code = FieldsAreValid(fields) ? 0 : kDtInvalidField;
    const auto day = static_cast<double>(DayNumber(fields));
    const double ms = double{kMsPerHour} * fields.hour + double{kMsPerMinute} * fields.minute +
                      double{kMsPerSecond} * fields.second + fields.millisecond;
    return day < 0 ? day - ms / kMsPerDay : day + ms / kMsPerDay;
}

TimeValidity DtValidateDateTime(double dateTime) {
    if (fisinfnan(dateTime)) return kTimeNotANumber;
    if (dateTime < kMinDateTime) return kTimeBelowRange;
    return dateTime > kMaxDateTime ? kTimeAboveRange : kTimeValid;
}

int DtCompareDateTime(double a, double b) {
    return fcompare(a, b, 1.0 / kMsPerDay);
}

std::int64_t DtDateTimeToUnixTime(double dateTime, int* milliseconds) {
    int ms = 0;
    const std::int64_t day = DtSplitDateTime(dateTime, ms);
    if (milliseconds) *milliseconds = ms % kMsPerSecond;
    return (day - kUnixEpochDay) * kSecondsPerDay + ms / kMsPerSecond;
}

double DtUnixTimeToDateTime(std::int64_t seconds, int milliseconds) {
    const auto msOfDay = static_cast<double>(milliseconds + seconds % kSecondsPerDay * kMsPerSecond);
    return msOfDay / kMsPerDay + static_cast<double>(seconds / kSecondsPerDay + kUnixEpochDay);
}

int DtTwoDigitToFourDigitYear(int year) {
    const int base = DtDecodeDateTime(DtGetUtcTime()).year - kYearWindow;
    const int placed = year % 100 + base / 100 * 100;
    return placed < base ? placed + 100 : placed;
}

double DtGetUtcTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return DtUnixTimeToDateTime(now.tv_sec, static_cast<int>(now.tv_nsec / kNanosecondsPerMs));
}

int DtSetUtcTime(double utc) {
    if (DtValidateDateTime(utc) != kTimeValid) return FailWith(kErrorInvalidParameter);
    int ms = 0;
    const std::int64_t seconds = DtDateTimeToUnixTime(utc, &ms);
    const timespec time{.tv_sec = seconds, .tv_nsec = ms * kNanosecondsPerMs};
    return clock_settime(CLOCK_REALTIME, &time) == 0 ? 0 : FailWithErrno();
}

}  // namespace velmora
