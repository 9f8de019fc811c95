// The SuperFlo IIE driver: polls flow computers of the RU3 and RU5 models over serial lines for their identification
// and, per run, static and calculated data, each kept as it came. Errors as in the 21B driver (superflo21.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

// The block: each record a valid flag byte (1 while it holds the last good reply) and the reply's data bytes; a run
// record's data begin three bytes after its flag. Run n counts from 1.
inline constexpr std::size_t kSuperflo2eDataSize = 701;
inline constexpr int kSuperflo2eRuns = 3;

struct Superflo2eLayout {
    int flagAt;
    int dataAt;
    int size;
};

constexpr Superflo2eLayout kSuperflo2eIdentity{0, 1, 61};
constexpr Superflo2eLayout Superflo2eStatic(int run) {
    return {73 * run - 11, 73 * run - 8, 70};
}
constexpr Superflo2eLayout Superflo2eCalculated(int run) {
    return {140 * run + 141, 140 * run + 144, 137};
}

// Line type 1, serial.
VELMORA_API int Superflo2eCreateLine(int owner, int type, std::string_view name, const SerialLineOptions& options);
VELMORA_API int Superflo2eDeleteLine(int line);
VELMORA_API int Superflo2eSetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int Superflo2eCheckLineOptions(std::string_view reserved, SerialLineOptions& options);
VELMORA_API int Superflo2eGetLineState(int line);

// Bus address 1 to 255; the masks as in Superflo21CreateDevice.
VELMORA_API int Superflo2eCreateDevice(int line, int address, std::uint32_t dataMask, std::uint32_t runMask);
VELMORA_API int Superflo2eDeleteDevice(int line, int device);
VELMORA_API int Superflo2eSetDeviceMask(int line, int device, std::uint32_t dataMask, std::uint32_t runMask);
// Copies at most the block's size; returns the count while the device answers, and 0 while it is offline.
VELMORA_API int Superflo2eGetDeviceData(int line, int device, std::span<std::byte> buffer);

VELMORA_DECLARE_LOG_EXPORTS(Superflo2e);

}  // namespace velmora
