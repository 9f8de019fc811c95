// Frames of a scripted SPT961, written out byte by byte, for the tests of the driver and of its task.
#pragma once

#include <string_view>

namespace velmora::spt_frames {

// The gate is asked 003 and 099 unaddressed; device 5 behind it, with gate address 12 as the source (8C).
constexpr std::string_view kGateValue = "10 01 10 1F 1D 01 10 02 09 30 30 09 30 30 33 0C 10 03 25 B0";
constexpr std::string_view kGateType = "10 01 10 1F 1D 01 10 02 09 30 30 09 30 39 39 0C 10 03 E5 67";
constexpr std::string_view kSpecification = "10 01 05 8C 10 1F 1D 01 10 02 09 30 30 09 30 30 33 0C 10 03 11 B6";
constexpr std::string_view kDeviceType = "10 01 05 8C 10 1F 1D 01 10 02 09 30 30 09 30 39 39 0C 10 03 D1 61";
constexpr std::string_view kPressure1 = "10 01 05 8C 10 1F 1D 01 10 02 09 30 31 09 31 35 34 0C 10 03 61 BF";

// 12345: gate address 12.
constexpr std::string_view kGateValueAnswer =
    "10 01 10 1F 03 01 10 02 09 30 30 09 30 30 33 0C 09 31 32 33 34 35 09 09 0C 10 03 04 A0";
constexpr std::string_view kGateTypeAnswer =
    "10 01 10 1F 03 01 10 02 09 30 30 09 30 39 39 0C 09 53 50 4E 45 54 09 09 0C 10 03 7E 39";
constexpr std::string_view kSpecificationAnswer =
    "10 01 0C 05 10 1F 03 01 10 02 09 30 30 09 30 30 33 0C 09 39 36 31 09 09 0C 10 03 58 50";
constexpr std::string_view kDeviceTypeAnswer =
    "10 01 0C 05 10 1F 03 01 10 02 09 30 30 09 30 39 39 0C 09 53 50 54 39 36 31 2E 31 09 09 0C 10 03 8E A7";
// 154 of pipe 1 is 1.25 MPa.
constexpr std::string_view kPressure1Answer =
    "10 01 0C 05 10 1F 03 01 10 02 09 30 31 09 31 35 34 0C 09 31 2E 32 35 09 4D 50 61 09 0C 10 03 CB A8";

// 301 of mains 1, the schema, is 3.
constexpr std::string_view kSchema1 = "10 01 05 8C 10 1F 1D 01 10 02 09 30 31 09 33 30 31 0C 10 03 75 ED";
constexpr std::string_view kSchema1Answer =
    "10 01 0C 05 10 1F 03 01 10 02 09 30 31 09 33 30 31 0C 09 33 09 09 0C 10 03 1D 41";

}  // namespace velmora::spt_frames
