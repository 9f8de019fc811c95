// The millisecond tick counter that records and drivers keep. It is the same in every process of a machine, ignores
// changes of the clock and wraps after 49.7 days, so ticks are only ever subtracted, never compared.
#pragma once

#include <chrono>
#include <cstdint>

namespace velmora {

inline std::uint32_t TickCount() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

constexpr std::uint32_t TicksBetween(std::uint32_t earlier, std::uint32_t later) {
    return later - earlier;
}

inline std::uint32_t TicksSince(std::uint32_t earlier) {
    return TicksBetween(earlier, TickCount());
}

}  // namespace velmora
