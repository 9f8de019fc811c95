// Frames of a scripted SuperFlo IIE RU5 at address 5, written out byte by byte, for the tests of the driver, its task
// and its probe.
#pragma once

#include <string_view>

namespace velmora::superflo2e_frames {

// 3 runs, meter types 1, 2, 1; 28 December 2026 14:30:15, contract hour 11. A record ends with the reply's CRC.
constexpr std::string_view kIdentity = "AA 05 01 06 B0 6F";
constexpr std::string_view kIdentityReply =
    "55 05 41 01 03 52 75 6E 20 6F 6E 65 00 00 00 00 00 00 00 00 00 01 52 75 6E 20 74 77 6F 00 "
    "00 00 00 00 00 00 00 00 02 52 75 6E 20 74 68 72 65 65 00 00 00 00 00 00 00 01 0C 1C 1A 0E "
    "1E 0F 0B 22 95";
// Run 2 of an RU5: 59 bytes, gas density 0.68, CO2 1.25, N2 0.5, atmospheric pressure 101.3, low flow cutoff 0.1, no
// flow factor 0.2, A 1.5, specific energy 37.5, scaling 3, corrections 1. Cut one byte short, with a length byte that
// lies, and refused.
constexpr std::string_view kStatic2 = "AA 05 02 07 01 5E E4";
constexpr std::string_view kStatic2Ru5Reply =
    "55 05 3F 02 02 52 75 6E 20 74 77 6F 00 00 00 00 00 00 00 00 00 7B 14 2E 3F 00 00 A0 3F 00 "
    "00 00 3F 9A 99 CA 42 CD CC CC 3D CD CC 4C 3E 00 00 C0 3F 00 00 16 42 03 01 0C 1C 1A 0E 1E "
    "0F 9B 80";
constexpr std::string_view kStatic2Short =
    "55 05 3E 02 02 52 75 6E 20 74 77 6F 00 00 00 00 00 00 00 00 00 7B 14 2E 3F 00 00 A0 3F 00 "
    "00 00 3F 9A 99 CA 42 CD CC CC 3D CD CC 4C 3E 00 00 C0 3F 00 00 16 42 03 01 0C 1C 1A 0E 1E "
    "F2 0A";
constexpr std::string_view kStatic2WrongLength =
    "55 05 14 02 02 52 75 6E 20 74 77 6F 00 00 00 00 00 00 00 00 00 7B 14 2E 3F 00 00 A0 3F 00 "
    "00 00 3F 9A 99 CA 42 CD CC CC 3D CD CC 4C 3E 00 00 C0 3F 00 00 16 42 03 01 0C 1C 1A 0E 1E "
    "0F EB A3";
constexpr std::string_view kStatic2Refused = "55 05 07 FF 02 59 30";
// Run 1 (or 2) of an RU5: actual delta volume 2.5, static pressure 350.5, temperature 20.25, flow rate 75.5, today's
// total 123456789 packed, Zc 0.998.
constexpr std::string_view kCalculated1 = "AA 05 04 07 00 7F 25";
constexpr std::string_view kCalculated2 = "AA 05 04 07 01 BE E5";
constexpr std::string_view kCalculated1Ru5Reply =
    "55 05 66 04 01 00 00 20 40 00 40 AF 43 00 00 A2 41 00 00 97 42 00 00 00 01 23 45 67 89 00 "
    "00 80 3F 00 00 00 40 00 00 40 40 00 00 80 40 00 00 A0 40 00 00 C0 40 00 00 E0 40 EE 7C 7F "
    "3F 12 34 56 78 90 12 34 56 00 00 00 01 23 45 67 89 00 00 00 01 23 45 67 89 00 00 18 41 00 "
    "00 28 41 01 0C 1C 1A 0E 1E 0F 15 41";

}  // namespace velmora::superflo2e_frames
