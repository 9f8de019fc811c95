// The gas calculator driver: polls SPG761 calculators behind a gate on serial lines into one data block a device.
// Any thread may call. A failure gives -1 and sets the thread's error code: EINVAL unless said otherwise, EEXIST with
// the existing index for a line or device that is there already, ENOMEM when the table is full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"
#include "drivers/devices/common/calc_device.h"

namespace velmora {

inline constexpr int kSpgPipes = 8;

#pragma pack(push, 1)

// The values of a pipe. Each has a bit in one of the two validity words, the same bit as in that pipe parameter mask.
struct SpgPipeData {
    std::uint32_t valid[2];
    float composition[9];    // 125, elements 00 to 08
    float values[47];        // 149 to 207 in the order of the driver's table
    std::int32_t counts[3];  // 245, 246, 247
};

// What SpgGetDeviceData copies. The bits of `valid` are those of the common parameter mask, with 0x1 and 0x2 for the
// gate's address and type.
struct SpgDeviceData {
    std::uint32_t valid;
    calc::CalcTime clock;          // 060, 061
    std::uint8_t contractHour;     // 024
    std::uint8_t contractDay;      // 025
    std::int16_t gateAddress;      // (gate value mod 100000) div 1000
    std::int32_t gate;             // 1 or 2, as the device was created
    std::int32_t gateValue;        // 003 or 004 of the gate
    std::int32_t specification3;   // 003
    std::int32_t specification4;   // 004
    char gateType[16];             // 099 of the gate, not terminated when 16 long
    char deviceType[16];           // 099
    float baseConditions;          // 037 element 00
    calc::CalcTime protectionOn;   // 054 element 04
    calc::CalcTime protectionOff;  // 054 element 05
    std::int32_t pipeCount;        // 054 element 00
    std::int32_t consumerCount;    // 054 element 01
    SpgPipeData pipes[kSpgPipes];
};

#pragma pack(pop)

static_assert(sizeof(SpgPipeData) == 244);
static_assert(offsetof(SpgDeviceData, baseConditions) == 64 && offsetof(SpgDeviceData, pipes) == 92);
static_assert(sizeof(SpgDeviceData) == 2044);

// Validity bits of the common section.
inline constexpr std::uint32_t kSpgGateValueBit = 0x1;
inline constexpr std::uint32_t kSpgGateTypeBit = 0x2;
inline constexpr std::uint32_t kSpgSpecification3Bit = 0x4;
inline constexpr std::uint32_t kSpgSpecification4Bit = 0x8;
inline constexpr std::uint32_t kSpgDeviceTypeBit = 0x10;
inline constexpr std::uint32_t kSpgContractHourBit = 0x20;
inline constexpr std::uint32_t kSpgContractDayBit = 0x40;
inline constexpr std::uint32_t kSpgClockBit = 0x80;
inline constexpr std::uint32_t kSpgBaseConditionsBit = 0x100;
inline constexpr std::uint32_t kSpgProtectionOnBit = 0x200;
inline constexpr std::uint32_t kSpgProtectionOffBit = 0x400;
inline constexpr std::uint32_t kSpgPipeCountBit = 0x800;
inline constexpr std::uint32_t kSpgConsumerCountBit = 0x1000;

using SpgPipeParamMasks = std::array<std::uint32_t, 2>;

// Line type 1 only.
VELMORA_API int SpgCreateLine(int owner, int type, std::string_view name, const SerialLineOptions& options);
VELMORA_API int SpgDeleteLine(int line);
VELMORA_API int SpgSetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int SpgCheckLineOptions(std::string_view reserved, SerialLineOptions& options);
// 1 while the line's thread runs with its port open, else 0.
VELMORA_API int SpgGetLineState(int line);

// Address 0..29, or 255 for a calculator asked without address bytes; gate 1 or 2. Bits 2, 3 and 4 of the common
// parameter mask are always set. Returns the device's index.
VELMORA_API int SpgCreateDevice(int line, int address, std::uint32_t pipeMask, std::uint32_t commonMask,
                                const SpgPipeParamMasks& pipeParamMasks, int gate);
VELMORA_API int SpgDeleteDevice(int line, int device);
// Copies at most the block's size and returns the count.
VELMORA_API int SpgGetDeviceData(int line, int device, std::span<std::byte> buffer);

// These two return the previous mask, whose bits may make it negative; the third returns 0.
VELMORA_API int SpgSetDevicePipeMask(int line, int device, std::uint32_t mask);
VELMORA_API int SpgSetDeviceCommonParamMask(int line, int device, std::uint32_t mask);
VELMORA_API int SpgSetDevicePipeParamMask(int line, int device, const SpgPipeParamMasks& masks);

// SpgSetLogLevel, SpgGetLogLevel, SpgSetLogProc and SpgSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Spg);

}  // namespace velmora
