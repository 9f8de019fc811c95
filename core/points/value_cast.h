// Brings a double to a value that a point of a given type can hold.
// Halves round to even and NaN becomes 0. A DINT stops at its limits, but an INT keeps only its low 16 bits.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/records/basic_type.h"
#include "platform/os/numbers.h"

namespace velmora {

// This runs for every integer point in every cycle, so ordinary values get by with one instruction.
template <class Integer>
[[gnu::always_inline]] inline Integer RoundQuickly(double value) {
    constexpr double kSurelyFits = std::numeric_limits<std::int32_t>::max();
    return std::abs(value) < kSurelyFits ? _mm_cvtsd_si32(_mm_set_sd(value)) : RoundClamped<Integer>(value);
}

inline std::int32_t RoundToDint(double value) {
    return RoundQuickly<std::int32_t>(value);
}

inline std::int16_t RoundToInt(double value) {
    return static_cast<std::int16_t>(RoundQuickly<std::int64_t>(value));
}

inline double CastToType(double value, TBasicType type) {
    switch (type) {
        case TBasicType::Bool: return value != 0 ? 1 : 0;
        case TBasicType::Dint: return RoundToDint(value);
        case TBasicType::Int: return RoundToInt(value);
        case TBasicType::Real: return static_cast<float>(value);
        default: return value;
    }
}

template <std::integral Integer>
std::optional<double> HeldInteger(double value) {
    const std::optional<Integer> held = RoundTo<Integer>(value);
    return held ? std::optional<double>{*held} : std::nullopt;
}

// What a point of this type holds for a value that someone sets into it, or nothing when it cannot hold the value:
// a device's reading is brought into range above, but a command that would not fit is refused.
// Integers round half to even and must fit; a REAL must not overflow; NaN fits only the types that keep doubles.
inline std::optional<double> HeldValue(double value, TBasicType type) {
    switch (type) {
        case TBasicType::Bool: return std::isnan(value) ? std::nullopt : std::optional{value != 0 ? 1.0 : 0.0};
        case TBasicType::Dint: return HeldInteger<std::int32_t>(value);
        case TBasicType::Int: return HeldInteger<std::int16_t>(value);
        case TBasicType::Udint: return HeldInteger<std::uint32_t>(value);
        case TBasicType::Uint: return HeldInteger<std::uint16_t>(value);
        case TBasicType::Real:
            if (std::isfinite(value) && std::abs(value) > std::numeric_limits<float>::max()) return std::nullopt;
            return static_cast<float>(value);
        default: return value;
    }
}

}  // namespace velmora
