// Frames of a scripted CE303 at address 25 with the password 777777, written out byte by byte, for the tests of the
// driver and of its task. BCCs are of 7 bits.
#pragma once

#include <string_view>

namespace velmora::ce303_frames {

// "/?25!", and the meter's "/XYZ6CE303": speed 6.
constexpr std::string_view kSignOn = "2F 3F 32 35 21 0D 0A";
constexpr std::string_view kIdentity = "2F 58 59 5A 36 43 45 33 30 33 0D 0A";
constexpr std::string_view kProgramming = "06 30 36 31 0D 0A";
constexpr std::string_view kProgrammingAnswer = "01 50 30 02 28 30 30 30 30 30 30 30 32 35 29 03 0D";
constexpr std::string_view kPassword = "01 50 31 02 28 37 37 37 37 37 37 29 03 21";
constexpr std::string_view kAck = "06";
constexpr std::string_view kBreak = "01 42 30 03 75";

// TIME_ 12:30:45, DATE_ Saturday 01.03.20.
constexpr std::string_view kTime = "01 52 31 02 54 49 4D 45 5F 28 29 03 67";
constexpr std::string_view kTimeAnswer = "02 54 49 4D 45 5F 28 31 32 3A 33 30 3A 34 35 29 0D 0A 03 1C";
constexpr std::string_view kDate = "01 52 31 02 44 41 54 45 5F 28 29 03 56";
constexpr std::string_view kDateAnswer = "02 44 41 54 45 5F 28 30 37 2E 30 31 2E 30 33 2E 32 30 29 0D 0A 03 7F";

// VOLTA 220.5, 221.5 and 222.5, one value a line.
constexpr std::string_view kVolta = "01 52 31 02 56 4F 4C 54 41 28 29 03 5F";
constexpr std::string_view kVoltaAnswer =
    "02 56 4F 4C 54 41 28 32 32 30 2E 35 29 0D 0A 28 32 32 31 2E 35 29 0D 0A 28 32 32 32 2E 35 29 0D 0A 03 29";
constexpr std::string_view kVoltaRefused = "02 56 4F 4C 54 41 28 45 30 31 29 0D 0A 03 17";

// ENMPE of February 2020, the month before the meter's date: 1.5 to 6.5 in one group.
constexpr std::string_view kMonth = "01 52 31 02 45 4E 4D 50 45 28 32 2E 32 30 29 03 10";
constexpr std::string_view kMonthAnswer =
    "02 45 4E 4D 50 45 28 31 2E 35 2C 32 2E 35 2C 33 2E 35 2C 34 2E 35 2C 35 2E 35 2C 36 2E 35 29 0D 0A 03 43";

}  // namespace velmora::ce303_frames
