// IEC 60870-5-101 frames for tests that play the master by hand, as hexadecimal text.
#pragma once

#include "core/text/printf.h"
#include "drivers/field/iec60870/ft12.h"
#include "tests/support/hex_bytes.h"

namespace velmora::iec60870 {

// Around control field, address and ASDU: a fixed frame for two octets, a variable one for more.
inline std::string Framed(std::string_view body) {
    const Bytes octets = Hex(body);
    const std::string start = octets.size() == 2 ? "10" : StrPrintf("68 %02X %02X 68", octets.size(), octets.size());
    return StrPrintf("%s %s %02X 16", start, body, Ft12Checksum(octets));
}

}  // namespace velmora::iec60870
