// The short names of the status bits set in a word, from the scheme's table of the runtime's status bits, or from the
// built-in one when the scheme has none. Apart, because the names of the runtime layer clash with the scheme's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/records/display.h"

namespace velmora {

std::string StatusNames(std::uint32_t status, std::span<const StatusBitRecord> table);

}  // namespace velmora
