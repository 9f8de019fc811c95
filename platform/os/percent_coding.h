// "%2F" for '/': how names and texts are written where some characters have a meaning of their own.
// The percent sign and control characters are always coded.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

std::string HexPair(unsigned char byte);

std::string PercentEncode(std::string_view text, std::string_view reserved);

// A percent sign without two hexadecimal digits stands for itself.
std::string PercentDecode(std::string_view text);

}  // namespace velmora
