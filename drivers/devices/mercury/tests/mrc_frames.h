// Frames of a scripted Mercury 230 at address 1 with the password 582936, written out byte by byte, for the tests
// of the driver and its task.
#pragma once

#include <string_view>

namespace velmora::mrc_frames {

constexpr std::string_view kOpen = "01 01 01 05 08 02 09 03 06 66 B0";
constexpr std::string_view kOpenAnswer = "01 00 00 20";
constexpr std::string_view kOpenRefused = "01 05 C0 23";
// 14:30:45 on 28 March 2026, a Monday, summer time.
constexpr std::string_view kCurrentTime = "01 04 00 22 C0";
constexpr std::string_view kCurrentTimeAnswer = "01 45 30 14 01 28 03 26 01 EF B8";
// U1 230.15, U2 without a value, U3 231.00; and an answer cut after U1.
constexpr std::string_view kVoltage = "01 08 16 11 4E 76";
constexpr std::string_view kVoltageAnswer = "01 00 E7 59 3F FF FF 00 3C 5A 17 5D";
constexpr std::string_view kVoltageShort = "01 00 E7 59 8A 12";
// The current month, March, for tariffs 0 to 4: A+ 25000, A- 50000, R+ 0, R- 12345; and an answer cut after A+.
constexpr std::string_view kMonth[] = {"01 05 33 00 05 29", "01 05 33 01 C4 E9", "01 05 33 02 84 E8",
                                       "01 05 33 03 45 28", "01 05 33 04 04 EA"};
constexpr std::string_view kMonthAnswer = "01 00 00 A8 61 00 00 50 C3 00 00 00 00 00 00 39 30 5E 59";
constexpr std::string_view kMonthShort = "01 00 00 A8 61 A7 E8";
// Row 12h, whose second byte is the meter constant code 1 (25000).
constexpr std::string_view kRow5 = "01 08 12 A7 CD";
constexpr std::string_view kRow5Answer = "01 00 01 00 00 00 00 36 00";

}  // namespace velmora::mrc_frames
