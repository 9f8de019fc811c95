// The separators, pictures and names with which numbers and dates are shown to the user.
// A program sets the process's record once at start-up, before it has threads.
#pragma once

#include <array>
#include <string>

namespace velmora {

struct TFormatSettings {
    char decimalSeparator = '.';
    char thousandSeparator = ' ';
    char dateSeparator = '.';
    char timeSeparator = ':';
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longDateFormat = "d mmmm yyyy";
    std::string shortTimeFormat = "h:nn";
    std::string longTimeFormat = "hh:nn:ss";
    std::string amText = "AM";
    std::string pmText = "PM";
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 7> shortDayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::array<std::string, 7> longDayNames{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
};

// The process's record.
inline TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

// For text that is stored or sent.
inline const TFormatSettings& InvariantFormatSettings() {
    static const TFormatSettings settings;
    return settings;
}

// The process's record with fixed separators and pictures, whatever the user's locale: "1 234 567.50" and
// "31.12.2021 23:59:00". Object payloads and archive date ranges write and read their dates with it.
inline TFormatSettings GetFixedFormatSettings() {
    TFormatSettings settings = FormatSettings();
    settings.thousandSeparator = ' ';
    settings.decimalSeparator = '.';
    settings.dateSeparator = '.';
    settings.timeSeparator = ':';
    settings.shortDateFormat = "dd/mm/yyyy";
    settings.longTimeFormat = "hh:mm:ss";
    return settings;
}

}  // namespace velmora
