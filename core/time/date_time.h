// Date-times: doubles that count days since 1899-12-30, the fraction being the time of day; UTC inside the runtime.
// Below zero the fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00.
#pragma once

#include <cstdint>

#include "platform/os/export.h"

namespace velmora {

inline constexpr int kMsPerSecond = 1000;
inline constexpr int kMsPerMinute = 60 * kMsPerSecond;
inline constexpr int kMsPerHour = 60 * kMsPerMinute;
inline constexpr int kMsPerDay = 24 * kMsPerHour;
inline constexpr int kSecondsPerDay = kMsPerDay / kMsPerSecond;
inline constexpr int kDaysPerWeek = 7;
inline constexpr int kUnixEpochDay = 25569;
inline constexpr double kMinDateTime = -657435.0;  // 0099-12-31
inline constexpr double kMaxDateTime = 2958465.0;  // 9999-12-31

// A split date-time, or a split duration with its whole days in `day`.
struct DtRecord {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int tenDays = 0;    // the third of the month, 1..3
    int dayOfWeek = 0;  // 1 Monday .. 7 Sunday
    int dayOfYear = 0;  // 1..366
    int sign = 0;       // 0 for a date-time, +1 or -1 for a duration

    bool operator==(const DtRecord&) const = default;
};

// The result of DtValidateDateTime and TmValidateTime.
enum TimeValidity : int { kTimeValid = 0, kTimeNotANumber = 1, kTimeBelowRange = 2, kTimeAboveRange = 3 };

// The code of DtEncodeDateTime for a field out of range.
inline constexpr int kDtInvalidField = 2;

VELMORA_API bool DtIsLeapYear(int year);
// 0 for a month outside 1..12.
VELMORA_API int DtDaysInMonth(int year, int month);

// Returns the day number, and the whole milliseconds since that day's midnight.
VELMORA_API int DtSplitDateTime(double dateTime, int& milliseconds);
VELMORA_API DtRecord DtDecodeDateTime(double dateTime);
// Fields out of range carry over into their neighbours; `code` then receives kDtInvalidField, else 0.
VELMORA_API double DtEncodeDateTime(const DtRecord& fields, int* code = nullptr);
VELMORA_API TimeValidity DtValidateDateTime(double dateTime);

// -1, 0 or 1, with a tolerance of one millisecond.
VELMORA_API int DtCompareDateTime(double a, double b);
// a - b in milliseconds.
inline double DtDiffDateTime(double a, double b) {
    return (a - b) * kMsPerDay;
}
inline double DtIncDateTime(double dateTime, double milliseconds) {
    return dateTime + milliseconds / kMsPerDay;
}

VELMORA_API std::int64_t DtDateTimeToUnixTime(double dateTime, int* milliseconds = nullptr);
VELMORA_API double DtUnixTimeToDateTime(std::int64_t seconds, int milliseconds = 0);

// Places the year in the hundred years that start 50 years ago.
VELMORA_API int DtTwoDigitToFourDigitYear(int year);

VELMORA_API double DtGetUtcTime();
// Sets the machine's clock; -1 when the system refuses.
VELMORA_API int DtSetUtcTime(double utc);

}  // namespace velmora
