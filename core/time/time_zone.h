// Time zones, their TZ texts ("MSK-3MSD-4,M3.5.0/2,M10.5.0/3") and the conversions between UTC and local time.
// The process has one current zone, the system's until a program sets another; any thread may read or set it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

inline constexpr int kTzLastWeek = 5;

// The moment of a yearly clock change, in the local time that is in force before it.
struct TzRule {
    int month = 0;    // 1..12
    int week = 0;     // 1..4, or kTzLastWeek
    int weekday = 0;  // 0 Sunday .. 6 Saturday
    int time = 0;     // seconds after midnight

    bool operator==(const TzRule&) const = default;
};

inline constexpr std::size_t kTzMinNameLength = 3;
inline constexpr std::size_t kTzMaxNameLength = 7;

struct TzRecord {
    int bias = 0;  // seconds, UTC minus standard time: -10800 in Moscow
    std::string standardName{};
    int standardBias = 0;  // 0 in a valid record
    TzRule standardRule{};
    std::string daylightName{};
    int daylightBias = 0;  // added to the bias in summer: -3600 for an hour ahead, 0 for no daylight time
    TzRule daylightRule{};

    bool HasDaylightTime() const { return daylightBias != 0 && daylightRule.month != 0 && standardRule.month != 0; }
    bool operator==(const TzRecord&) const = default;
};

enum TzValidity : int {
    kTzValid = 0,
    kTzBadBias = 1,
    kTzBadStandardName = 2,
    kTzBadStandardBias = 3,
    kTzBadDaylightName = 4,
    kTzBadDaylightBias = 5,
    kTzBadStandardRule = 6,
    kTzBadDaylightRule = 7,
};

VELMORA_API TzValidity TzValidateTimeZone(const TzRecord& zone);

VELMORA_API TzRecord TzGetTimeZone();
// An invalid zone gives -1 and changes nothing; std::nullopt goes back to the system's zone.
VELMORA_API int TzSetTimeZone(const std::optional<TzRecord>& zone);

// This year's rules from TZ or the system's zone data, always under the names "MSK" and "MSD".
VELMORA_API int TzGetSystemTimeZone(TzRecord& zone);
// Always fails with kErrorNotSupported.
VELMORA_API int TzSetSystemTimeZone(const TzRecord& zone);

VELMORA_API std::string TzTimeZoneToStr(const TzRecord& zone);
// `errorPosition` receives 0, or the position (from 1) near the first wrong character.
VELMORA_API std::optional<TzRecord> TzStrToTimeZone(std::string_view text, int* errorPosition = nullptr);

VELMORA_API double DtUtcTimeToTzTime(double utc, const TzRecord& zone, bool* isDaylight = nullptr);
VELMORA_API double DtTzTimeToUtcTime(double local, const TzRecord& zone, bool* isDaylight = nullptr);

// The same in the process's zone.
VELMORA_API double DtUtcTimeToLocalTime(double utc);
VELMORA_API double DtLocalTimeToUtcTime(double local);
VELMORA_API double DtGetLocalTime();
VELMORA_API int DtSetLocalTime(double local);

}  // namespace velmora
