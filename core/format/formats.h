// Date-times, durations and numbers as text, by pictures such as "ddddd tt.zzz" (docs/reference/formats.md).
// Separators and names come from a settings record; the forms without "Ex" use the process's, from any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

struct FmtLocaleInfo {
    char decimalSeparator = '.';
    char dateSeparator = '/';
    char timeSeparator = ':';
    char dateTimeSeparator = ' ';
    std::string shortDatePicture = "dd/mm/yyyy";  // '/' stands for the date separator
    std::string longDatePicture = "d mmmm yyyy";
    std::string amText = "AM";
    std::string pmText = "PM";
    std::string shortTimePicture = "hh:mm";
    std::string longTimePicture = "hh:mm:ss";
    std::string durationPicture = "*d tt";
    std::array<std::string, 12> shortMonthNames{};
    std::array<std::string, 12> longMonthNames{};
    std::array<std::string, 7> shortDayNames{};  // Monday first
    std::array<std::string, 7> longDayNames{};
};

VELMORA_API FmtLocaleInfo FmtGetLocaleInfo();
// std::nullopt goes back to the system's settings.
VELMORA_API int FmtSetLocaleInfo(const std::optional<FmtLocaleInfo>& settings);
// Russian when the first of LC_ALL, LC_TIME and LANG that is set starts with "ru", else English.
VELMORA_API FmtLocaleInfo FmtGetSystemLocaleInfo();
// Always fails with kErrorNotSupported.
VELMORA_API int FmtSetSystemLocaleInfo(const FmtLocaleInfo& settings);

// An empty picture means "c". An invalid date-time is written as "NDT", "-IDT" or "IDT".
VELMORA_API std::string FmtDateTimeToStr(std::string_view picture, double dateTime);
VELMORA_API std::string FmtDateTimeToStrEx(std::string_view picture, double dateTime, const FmtLocaleInfo& settings);
VELMORA_API std::string DtDateTimeToStr(double dateTime);

// An empty picture means "c". An invalid duration is written as "NTM", "-ITM" or "ITM".
VELMORA_API std::string FmtTimeToStr(std::string_view picture, double milliseconds);
VELMORA_API std::string FmtTimeToStrEx(std::string_view picture, double milliseconds, const FmtLocaleInfo& settings);
VELMORA_API std::string TmTimeToStr(double milliseconds);

// An empty picture gives the "%.15g" form.
VELMORA_API std::string FmtFloatToStr(std::string_view picture, double value);
VELMORA_API std::string FmtFloatToStrEx(std::string_view picture, double value, const FmtLocaleInfo& settings);

// A text that cannot be read gives 0, and `errorPosition` (0 on success) its first unusable character, from 1.
VELMORA_API double DtStrToDateTime(std::string_view text, int* errorPosition = nullptr);
VELMORA_API double DtStrToDateTimeEx(std::string_view text, int* errorPosition, const FmtLocaleInfo& settings);
VELMORA_API double TmStrToTime(std::string_view text, int* errorPosition = nullptr);
VELMORA_API double TmStrToTimeEx(std::string_view text, int* errorPosition, const FmtLocaleInfo& settings);

}  // namespace velmora
