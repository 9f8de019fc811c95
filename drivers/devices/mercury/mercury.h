// The Mercury 230 driver: polls electricity meters over serial lines with their binary requests: the channel opened
// with the password, the time arrays, the energy registers by period and tariff and the auxiliary parameters, each
// group chosen by a mask. Errors as in the other meter drivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

// The block: the time, energy and parameter validity words, then the records at their offsets (see mrc_device.h).
inline constexpr std::size_t kMrcDataSize = 3051;
inline constexpr int kMrcHighestAddress = 254;

// The slot is in use while its name is not empty: an empty name is refused.
VELMORA_API int MrcCreateLine(int owner, std::string_view name, const SerialLineOptions& options);
VELMORA_API int MrcDeleteLine(int line);
VELMORA_API int MrcSetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int MrcCheckLineOptions(std::string_view reserved, SerialLineOptions& options);
VELMORA_API int MrcGetLineState(int line);

// At most 6 characters of the password are kept. Returns the meter's index.
VELMORA_API int MrcCreateDevice(int line, int address, const char* password);
VELMORA_API int MrcDeleteDevice(int line, int device);
// Each returns the previous mask. The time mask always has bit 0, the parameter mask bit 5.
VELMORA_API int MrcSetDeviceTimeMask(int line, int device, std::uint32_t mask);
VELMORA_API int MrcSetDeviceQMask(int line, int device, std::uint32_t mask);
VELMORA_API int MrcSetDeviceParamMask(int line, int device, std::uint32_t mask);
VELMORA_API int MrcGetDeviceData(int line, int device, std::span<std::byte> buffer);

// The energy divisor of a meter constant code: 5000, 25000, 1250, 500, 1000, 250 for the low 4 bits 0 to 5, else 1.
VELMORA_API double MrcMultiplier(std::uint8_t code);

VELMORA_DECLARE_LOG_EXPORTS(Mrc);

}  // namespace velmora
