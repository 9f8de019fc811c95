// The heat calculator driver: polls SPT961 calculators behind a gate on serial lines into one data block a device.
// Any thread may call. A failure gives -1 and sets the thread's error code: EINVAL unless said otherwise, EEXIST with
// the existing index for a line or device that is there already, ENOMEM when the table is full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"
#include "drivers/devices/common/calc_device.h"

namespace velmora {

inline constexpr int kSptPipes = 12;
inline constexpr int kSptMains = 6;

#pragma pack(push, 1)

// The values of a pipe, each a double holding a single-precision number; `valid` has the bit of each value in the
// pipe parameter mask.
struct SptPipeData {
    std::uint32_t valid;
    double values[31];  // in the order of kSptPipeFields (heatcalc_tables.cpp)
};

struct SptMainsData {
    std::uint32_t valid;
    std::int16_t schema;  // parameter 301
    double values[9];     // 350, 400, 401, 402, 351, 405, 406, 407, 340
};

// What SptGetDeviceData copies. The bits of `valid` are those of the common parameter mask, with 0x1 and 0x2 for the
// gate's address and type.
struct SptDeviceData {
    std::uint32_t valid;
    std::int32_t gate;           // 1 or 2, as the device was created
    calc::CalcTime clock;        // 060, 061
    std::uint8_t contractHour;   // 024
    std::uint8_t contractDay;    // 025
    std::int16_t gateAddress;    // (gate value mod 100000) div 1000
    std::int32_t gateValue;      // 003 or 004 of the gate
    std::int32_t specification;  // 003
    char gateType[16];           // 099 of the gate, not terminated when 16 long
    char deviceType[16];         // 099
    std::int16_t units;          // 030
    double tcwConst;             // 035, or 040 for model 0
    double pcwConst;             // 036, or 042 for model 0
    double pbConst;              // 037, or 041 for model 0
    double tcw;                  // 065
    double pcw;                  // 066
    double airTemperature;       // 063
    std::int16_t correction;     // 022 element 00
    std::uint8_t dst;            // 022 element 03
    std::int16_t dstDate[3];     // 022 element 01: day, month, year
    std::int16_t dstHour;        // 022 element 02
    SptPipeData pipes[kSptPipes];
    SptMainsData mains[kSptMains];
};

#pragma pack(pop)

static_assert(sizeof(SptPipeData) == 252 && sizeof(SptMainsData) == 78);
static_assert(offsetof(SptDeviceData, units) == 60 && offsetof(SptDeviceData, correction) == 110);
static_assert(offsetof(SptDeviceData, pipes) == 121 && offsetof(SptDeviceData, mains) == 3145);
static_assert(sizeof(SptDeviceData) == 3613);

// Validity bits of the common section.
inline constexpr std::uint32_t kSptGateValueBit = 0x1;
inline constexpr std::uint32_t kSptGateTypeBit = 0x2;
inline constexpr std::uint32_t kSptSpecificationBit = 0x4;
inline constexpr std::uint32_t kSptDeviceTypeBit = 0x8;
inline constexpr std::uint32_t kSptContractHourBit = 0x10;
inline constexpr std::uint32_t kSptContractDayBit = 0x20;
inline constexpr std::uint32_t kSptClockBit = 0x40;
inline constexpr std::uint32_t kSptDstBit = 0x80;
inline constexpr std::uint32_t kSptDstDateBit = 0x100;
inline constexpr std::uint32_t kSptDstHourBit = 0x200;
inline constexpr std::uint32_t kSptCorrectionBit = 0x400;
inline constexpr std::uint32_t kSptUnitsBit = 0x800;
inline constexpr std::uint32_t kSptTcwConstBit = 0x1000;
inline constexpr std::uint32_t kSptPbConstBit = 0x2000;
inline constexpr std::uint32_t kSptPcwConstBit = 0x4000;
inline constexpr std::uint32_t kSptTcwBit = 0x8000;
inline constexpr std::uint32_t kSptPcwBit = 0x10000;
inline constexpr std::uint32_t kSptAirTemperatureBit = 0x20000;

// Line type 1 or 2; both are serial.
VELMORA_API int SptCreateLine(int owner, int type, std::string_view name, const SerialLineOptions& options);
VELMORA_API int SptDeleteLine(int line);
VELMORA_API int SptSetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int SptCheckLineOptions(std::string_view reserved, SerialLineOptions& options);
// 1 while the line's thread runs with its port open, else 0.
VELMORA_API int SptGetLineState(int line);

// Address 0..29, or 255 for a calculator asked without address bytes; model 0..2; gate 1 or 2. Bits 2 and 3 of the
// common parameter mask are always set. Returns the device's index.
VELMORA_API int SptCreateDevice(int line, int address, int model, std::uint32_t pipeMask, std::uint32_t mainsMask,
                                std::uint32_t commonMask, std::uint32_t pipeParamMask, std::uint32_t mainsParamMask,
                                int gate);
VELMORA_API int SptDeleteDevice(int line, int device);
// Copies at most the block's size and returns the count.
VELMORA_API int SptGetDeviceData(int line, int device, std::span<std::byte> buffer);

// These return the previous mask, whose bits may make it negative.
VELMORA_API int SptSetDevicePipeMask(int line, int device, std::uint32_t mask);
VELMORA_API int SptSetDeviceMagMask(int line, int device, std::uint32_t mask);
VELMORA_API int SptSetDeviceCommonParamMask(int line, int device, std::uint32_t mask);
VELMORA_API int SptSetDevicePipeParamMask(int line, int device, std::uint32_t mask);
VELMORA_API int SptSetDeviceMagParamMask(int line, int device, std::uint32_t mask);

// SptSetLogLevel, SptGetLogLevel, SptSetLogProc and SptSetLogContext.
VELMORA_DECLARE_LOG_EXPORTS(Spt);

}  // namespace velmora
