// Random numbers. All but Rand come from the kernel and are fit for salts, session IDs and temporary names.
// Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

VELMORA_API void FillRandom(std::span<std::byte> bytes);

// Uniform in 0..bound-1; 0 for a bound of 0.
VELMORA_API std::uint32_t RandomBelow(std::uint32_t bound);

VELMORA_API std::string RandomText(std::string_view alphabet, std::size_t length);

inline constexpr int kRandMax = 32767;

// Fast and predictable, 0..kRandMax: for simulated signals, never for secrets.
VELMORA_API int Rand();

}  // namespace velmora
