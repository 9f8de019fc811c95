// The PSCh-3TA driver: polls electricity meters over serial lines with their ASCII commands, one a parameter, each
// carrying the meter's address and password, into one data block a meter. Errors as in the other meter drivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "drivers/common/log_exports.h"
#include "drivers/common/serial_options.h"

namespace velmora {

// The block: a validity word whose bits are the mask bits of the commands, then the values at their offsets.
inline constexpr std::size_t kPschDataSize = 152;
inline constexpr int kPschHighestAddress = 999;

// Line type 1, serial.
VELMORA_API int PschCreateLine(int owner, int type, std::string_view name, const SerialLineOptions& options);
VELMORA_API int PschDeleteLine(int line);
VELMORA_API int PschSetLineOptions(int line, const SerialLineOptions& options);
VELMORA_API int PschCheckLineOptions(std::string_view reserved, SerialLineOptions& options);
VELMORA_API int PschGetLineState(int line);

// `variant` 1 marks meters without the commands of mask bits 16, 18, 24 and 25. The password has at most 7
// characters, of which the first 5 travel. Returns the meter's index; one of the same address returns its own.
VELMORA_API int PschCreateDevice(int line, int variant, int address, const char* password, std::uint32_t mask);
VELMORA_API int PschDeleteDevice(int line, int device);
// Returns the previous mask.
VELMORA_API int PschSetDeviceParamMask(int line, int device, std::uint32_t mask);
VELMORA_API int PschGetDeviceData(int line, int device, std::span<std::byte> buffer);

VELMORA_DECLARE_LOG_EXPORTS(Psch);

}  // namespace velmora
