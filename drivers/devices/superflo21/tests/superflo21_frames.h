// Frames of a scripted SuperFlo 21B at address 5, written out byte by byte, for the tests of the driver, its task and
// its probe. Its clock reads 1700000000 s (2023-11-14 22:13:20 UTC) with a zone of 10800 s.
#pragma once

#include <string_view>

namespace velmora::superflo21_frames {

constexpr std::string_view kSystemTime = "FF FF FF 55 05 41 00 00 78 D4";
constexpr std::string_view kSystemTimeReply =
    "FF FF FF AA 05 41 00 18 00 F1 53 65 30 2A 00 00 00 00 0A 00 00 00 01 00 02 00 00 00 00 00 "
    "34 12 59 3B";
// Run 2: SysIndex 7, SysFlags 3, then AtmPress 101.325, GuagePress 250.5, AbsPress 351.825, DiffPress 12.5,
// Tempreture 21.25, FlowRate 1500.75, Power 33.5, Volume 123456.5, Energy 98765.25; the short reply stops after
// DiffPress.
constexpr std::string_view kFlowData2 = "FF FF FF 55 05 2A 00 02 01 00 A7 C6";
constexpr std::string_view kFlowData2Reply =
    "FF FF FF AA 05 2A 00 50 07 00 03 00 C4 F0 53 65 CD CC CC CC CC 54 59 40 00 00 00 00 00 50 "
    "6F 40 33 33 33 33 33 FD 75 40 00 00 00 00 00 00 29 40 00 00 00 00 00 40 35 40 00 00 00 00 "
    "00 73 97 40 00 00 00 00 00 C0 40 40 00 00 00 00 08 24 FE 40 00 00 00 00 D4 1C F8 40 95 73";
constexpr std::string_view kFlowData2Short =
    "FF FF FF AA 05 2A 00 28 07 00 03 00 C4 F0 53 65 CD CC CC CC CC 54 59 40 00 00 00 00 00 50 "
    "6F 40 33 33 33 33 33 FD 75 40 00 00 00 00 00 00 29 40 DE 8E";
// The hour before the clock: AbsPress 350.5, Tempreture 20.25, DiffPress 11.75, Volume 1000.5, Energy 2000.25.
constexpr std::string_view kPrevHour2 = "FF FF FF 55 05 91 00 08 01 00 01 00 20 0D 54 65 F9 79";
constexpr std::string_view kPrevHour2Reply =
    "FF FF FF AA 05 91 00 28 01 00 01 00 F0 E2 53 65 10 0E 00 00 00 40 AF 43 00 00 A2 41 00 00 "
    "3C 41 00 00 00 00 00 44 8F 40 00 00 00 00 00 41 9F 40 32 3C";
// Refused with exception 2, or answered without its closing Checkcode: Density 0.68.
constexpr std::string_view kGasOptions3 = "FF FF FF 55 05 27 00 02 02 00 8A F7";
constexpr std::string_view kGasOptions3Refused = "FF FF FF AA 05 27 02 00 8D BF";
constexpr std::string_view kGasOptions3NoCheckcode =
    "FF FF FF AA 05 27 00 18 03 00 00 00 7B 14 2E 3F 00 00 0A 42 00 00 C0 3F 00 00 40 3F 9C F0 "
    "53 65 C0 4F";

}  // namespace velmora::superflo21_frames
