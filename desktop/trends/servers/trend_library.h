// What every part of the trend library shares: the value formatter, the default time window, the colour tables and
// the display names of the trend enumerations. Built once, read from the main thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/components/values/color.h"

namespace velmora {

// The value types of points, as trend channels keep them.
enum class TrendDataType : std::int16_t {
    Bool = 1,
    Dint = 2,
    Lreal = 3,
    Int = 4,
    Real = 5,
    Time = 6,
    DateAndTime = 7,
};

inline constexpr int kTrendBaseColorCount = 25;
inline constexpr int kTrendNewColorCount = 20;  // new channels and groups take theirs from the first ones

VELMORA_ENUM(TTrendStyle, tsLines, tsColumns, tsPoints);
VELMORA_ENUM(TChannelGroupsMode, cgNone, cgUnits, cgMinMax, cgMinMaxUnits, cgUser);
VELMORA_ENUM(TTrendScaleMode, tsmTE, tsmUser, tsmAuto, tsmPercent);
// The limits of a point that a channel may show; 0 is none.
enum class TTrendLimitKind : std::uint8_t { None, LowAlarm, LowWarning, HighWarning, HighAlarm };

// The text of a value of a point of that type; empty for an unknown type. An empty format is the type's default.
std::string FormatTrendValue(int dataType, std::string_view format, double value);

// The time with its milliseconds dropped and one second added; a 60th second carries on.
double NextWholeSecond(double time);

struct TrendTimeWindow {
    double start = 0;
    double end = 0;
    double current = 0;
};
// The last 20 minutes up to the next whole second after now (UTC).
TrendTimeWindow DefaultTimeWindow();

std::span<const TColor> TrendBaseColors();
// The base colours raised towards white: the backgrounds of channel groups.
std::span<const TColor> GetTrendGroupColors();
int IndexOfTrendGroupColor(TColor color);
// The colours of the colour menus: the first 20 base colours, then the standard ones not among them.
std::span<const TColor> TrendChannelColors();
TColor TrendChannelColor(int index);

std::string TrendStyleText(int style);
std::string GroupsModeText(int mode);
std::string ScaleModeText(int mode);
std::string LimitKindText(int kind);

}  // namespace velmora
