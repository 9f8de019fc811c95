// Date-times of the server and desktop code, and their pictures. A date-time is a count of days since 1899-12-30
// whose fraction is the time of day (also for dates before that day, where the count is negative).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/format_settings.h"

namespace velmora {

struct TDateTimeFields {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 0;  // 1 is Monday; not read when encoding
};

// Both answer nothing outside the years 1 to 9999, and for a value that is no date.
std::optional<TDateTimeFields> DecodeDateTime(double dateTime);
std::optional<double> EncodeDateTime(const TDateTimeFields& fields);

// The letters c, d, m, y, h, n, s, z, t, AM/PM, A/P and AMPM, "/" and ":" for the separators, quotes around
// literal text (docs/reference/text-formats.md). An empty picture is "c". A value that is no date gives "NDT",
// one out of range "IDT" or "-IDT".
std::string FormatDateTime(std::string_view picture, double dateTime,
                           const TFormatSettings& settings = FormatSettings());

inline std::string DateTimeToStr(double dateTime, const TFormatSettings& settings = FormatSettings()) {
    return FormatDateTime("c", dateTime, settings);
}

}  // namespace velmora
