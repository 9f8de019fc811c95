// Frames in tests are written as text: Hex("01 03 00 0A"). Comparing two such texts shows where they differ.
// Blanks are optional in the input, and separate every byte in the output.
#pragma once

#include <string>

#include "core/text/printf.h"
#include "core/text/strings.h"
#include "platform/os/bytes.h"

namespace velmora {

inline Bytes Hex(std::string_view text) {
    std::string digits{text};
    std::erase(digits, ' ');
    Bytes bytes(digits.size() / 2);
    StrHexToBin(digits, bytes);
    return bytes;
}

inline std::string HexText(ByteView bytes) {
    std::string text;
    for (const std::byte byte : bytes) text += StrPrintf("%s%02X", text.empty() ? "" : " ", byte);
    return text;
}

}  // namespace velmora
