// The diagnostic counters of a line run for years.
// They wrap around, where a plain addition would overflow.
#pragma once

#include <cstdint>

namespace velmora {

constexpr void Increase(std::int32_t& counter, std::int32_t amount = 1) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(amount));
}

}  // namespace velmora
