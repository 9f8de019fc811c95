// Frames of a scripted SPG761, written out byte by byte, for the tests of the driver and of its task.
#pragma once

#include <string_view>

namespace velmora::spg_frames {

// Device 3 on gate 2: the gate is asked 004 and 099; 45678 makes it address 45, the source (AD) of what follows.
constexpr std::string_view kGateValue = "10 01 10 1F 1D 01 10 02 09 30 30 09 30 30 34 0C 10 03 74 9D";
constexpr std::string_view kGateType = "10 01 10 1F 1D 01 10 02 09 30 30 09 30 39 39 0C 10 03 E5 67";
constexpr std::string_view kSpecification3 = "10 01 03 AD 10 1F 1D 01 10 02 09 30 30 09 30 30 33 0C 10 03 3D B2";
constexpr std::string_view kSpecification4 = "10 01 03 AD 10 1F 1D 01 10 02 09 30 30 09 30 30 34 0C 10 03 6C 9F";
constexpr std::string_view kDeviceType = "10 01 03 AD 10 1F 1D 01 10 02 09 30 30 09 30 39 39 0C 10 03 FD 65";
constexpr std::string_view kDiffPress1 = "10 01 03 AD 10 1F 1D 01 10 02 09 30 31 09 31 35 30 0C 10 03 87 4A";
constexpr std::string_view kComposition1 =
    "10 01 03 AD 10 1F 0C 01 10 02 09 30 31 09 31 32 35 09 30 30 09 30 39 0C 10 03 AE C2";

constexpr std::string_view kGateValueAnswer =
    "10 01 10 1F 03 01 10 02 09 30 30 09 30 30 34 0C 09 34 35 36 37 38 09 09 0C 10 03 63 0C";
constexpr std::string_view kGateTypeAnswer =
    "10 01 10 1F 03 01 10 02 09 30 30 09 30 39 39 0C 09 53 50 4E 45 54 09 09 0C 10 03 7E 39";
constexpr std::string_view kSpecification3Answer =
    "10 01 2D 03 10 1F 03 01 10 02 09 30 30 09 30 30 33 0C 09 37 36 31 09 09 0C 10 03 06 77";
constexpr std::string_view kSpecification4Answer =
    "10 01 2D 03 10 1F 03 01 10 02 09 30 30 09 30 30 34 0C 09 32 09 09 0C 10 03 6B A2";
constexpr std::string_view kDeviceTypeAnswer =
    "10 01 2D 03 10 1F 03 01 10 02 09 30 30 09 30 39 39 0C 09 53 50 47 37 36 31 2E 32 09 09 0C 10 03 6C BC";
constexpr std::string_view kDiffPress1Answer =  // 2.5 kPa
    "10 01 2D 03 10 1F 03 01 10 02 09 30 31 09 31 35 30 0C 09 32 2E 35 09 6B 50 61 09 0C 10 03 39 29";
constexpr std::string_view kUnknownAnswer =  // "?"
    "10 01 2D 03 10 1F 03 01 10 02 09 30 31 09 31 35 30 0C 09 3F 09 6B 50 61 09 0C 10 03 E1 69";
constexpr std::string_view kPipe9Answer =  // a pipe that the device has not
    "10 01 2D 03 10 1F 03 01 10 02 09 30 39 09 31 35 30 0C 09 37 2E 35 09 6B 50 61 09 0C 10 03 41 48";
constexpr std::string_view kComposition1Answer =  // 90.5 to 98.5
    "10 01 2D 03 10 1F 14 01 10 02 09 30 31 09 31 32 35 09 30 30 09 30 39 0C 09 39 30 2E 35 09 25 09 0C 09 39 31 "
    "2E 35 09 25 09 0C 09 39 32 2E 35 09 25 09 0C 09 39 33 2E 35 09 25 09 0C 09 39 34 2E 35 09 25 09 0C 09 39 35 "
    "2E 35 09 25 09 0C 09 39 36 2E 35 09 25 09 0C 09 39 37 2E 35 09 25 09 0C 09 39 38 2E 35 09 25 09 0C 10 03 CA "
    "C1";

// 024, the contract hour, is 10.
constexpr std::string_view kContractHour = "10 01 03 AD 10 1F 1D 01 10 02 09 30 30 09 30 32 34 0C 10 03 28 1C";
constexpr std::string_view kContractHourAnswer =
    "10 01 2D 03 10 1F 03 01 10 02 09 30 30 09 30 32 34 0C 09 31 30 09 09 0C 10 03 8C 96";

}  // namespace velmora::spg_frames
