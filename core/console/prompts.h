// Line-by-line questions of the interactive console tools: each reads one line of standard input.
// An empty line, and every answer that is not taken, gives the default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

enum ScanStatus : int {
    kScanEnd = -1,  // end of input, or a read error
    kScanOk = 0,
    kScanTooLong = 1,  // from scan_double also: not a number
    kScanInvalid = 2,  // not a number of the asked kind, or out of its range
};

// An answer of fewer than `size` characters, in CP1251.
VELMORA_API std::string scan_str(int size, std::string_view defaultValue, int* status = nullptr);
// The first character of an answer of one or two.
VELMORA_API char scan_alpha(char defaultValue, int* status = nullptr);

// Signed numbers may also be "0x" hexadecimal or, with a leading 0, octal.
VELMORA_API std::int8_t scan_int8(std::int8_t defaultValue, int* status = nullptr);
VELMORA_API std::int16_t scan_int16(std::int16_t defaultValue, int* status = nullptr);
VELMORA_API std::int32_t scan_int32(std::int32_t defaultValue, int* status = nullptr);
VELMORA_API std::int64_t scan_int64(std::int64_t defaultValue, int* status = nullptr);
VELMORA_API std::uint8_t scan_uint8(std::uint8_t defaultValue, int* status = nullptr);
VELMORA_API std::uint16_t scan_uint16(std::uint16_t defaultValue, int* status = nullptr);
VELMORA_API std::uint32_t scan_uint32(std::uint32_t defaultValue, int* status = nullptr);
VELMORA_API std::uint64_t scan_uint64(std::uint64_t defaultValue, int* status = nullptr);

VELMORA_API float scan_float(float defaultValue, int* status = nullptr);
VELMORA_API double scan_double(double defaultValue, int* status = nullptr);

}  // namespace velmora
