// Numbers read from text the way C reads them, but whatever the locale, and with failure told apart from 0.
// White space may lead; everything after it must belong to the number, and the number must fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

// Decimal, "0x" hexadecimal or, with a leading 0, octal; a sign may lead.
VELMORA_API std::optional<std::int64_t> ParseCInteger(std::string_view text);
// Decimal only, and never negative.
VELMORA_API std::optional<std::uint64_t> ParseCUnsigned(std::string_view text);
// "inf" and "nan" are not numbers.
VELMORA_API std::optional<double> ParseCFloat(std::string_view text);

}  // namespace velmora
