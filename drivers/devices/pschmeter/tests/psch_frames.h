// Frames of a scripted PSCh-3TA at address 7 with the password 93641, written out byte by byte, for the tests of the
// driver, its task and its probe.
#pragma once

#include <string_view>

namespace velmora::psch_frames {

// 14:30:15 on 28 December 2026; the same with hour 24.
constexpr std::string_view kDateTime = "23 30 30 37 39 33 36 34 31 44 30 35 0D";
constexpr std::string_view kDateTimeAnswer = "7E 30 30 37 44 31 31 34 33 30 31 35 32 38 31 32 32 36 45 44 0D";
constexpr std::string_view kDateTimeHour24 = "7E 30 30 37 44 31 32 34 33 30 31 35 32 38 31 32 32 36 45 45 0D";
// Tariff 1 as mantissa 00000051 and exponent 1, 510; tariff 2 as 123.4567; and an answer of meter 8.
constexpr std::string_view kTariff1 = "23 30 30 37 39 33 36 34 31 45 30 36 0D";
constexpr std::string_view kTariff1Answer = "7E 30 30 37 45 30 30 30 30 30 30 35 31 31 31 31 0D";
constexpr std::string_view kTariff1OtherMeter = "7E 30 30 38 45 30 30 30 30 30 30 35 31 31 31 32 0D";
constexpr std::string_view kTariff2 = "23 30 30 37 39 33 36 34 31 57 31 38 0D";
constexpr std::string_view kTariff2Answer = "7E 30 30 37 57 31 32 33 2E 34 35 36 37 30 36 0D";
// Summer time switch "1", one character.
constexpr std::string_view kSwitch = "23 30 30 37 39 33 36 34 31 5A 31 42 0D";
constexpr std::string_view kSwitchAnswer = "7E 30 30 37 5A 31 41 30 0D";
constexpr std::string_view kOneTariff4 = "23 30 30 37 39 33 36 34 31 5F 53 37 33 0D";
// Hexadecimal low digit first: 0A0000 is 160, F000 is 15.
constexpr std::string_view kPower30 = "23 30 30 37 39 33 36 34 31 3F 3F 33 46 0D";
constexpr std::string_view kPower30Answer = "7E 30 30 37 3F 78 30 41 30 30 30 30 46 30 30 30 44 33 0D";
// A password of two characters travels with three NUL bytes.
constexpr std::string_view kShortPassword = "23 30 30 37 31 32 00 00 00 44 36 31 0D";

}  // namespace velmora::psch_frames
