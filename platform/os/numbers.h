// The one way from double to integer. A plain cast is undefined for NaN and for values out of range, and both arrive
// from field devices.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace velmora {

// Cuts the fraction off; nothing for NaN or a value that the type cannot hold.
template <std::integral Integer>
std::optional<Integer> TruncateTo(double value) {
    using Limits = std::numeric_limits<Integer>;
    // Both bounds are exact as doubles, which the largest 64-bit integers are not.
    constexpr double kLowest = static_cast<double>(Limits::min());
    constexpr double kPastHighest = 2.0 * static_cast<double>(Limits::max() / 2 + 1);
    const double whole = std::trunc(value);
    if (whole >= kLowest && whole < kPastHighest) return static_cast<Integer>(whole);
    return std::nullopt;
}

// Rounds half to even; nothing for NaN or a value that the type cannot hold.
template <std::integral Integer>
std::optional<Integer> RoundTo(double value) {
    return TruncateTo<Integer>(std::nearbyint(value));
}

// Cuts the fraction off and stops at the type's limits; NaN gives 0.
template <std::integral Integer>
Integer TruncateClamped(double value) {
    using Limits = std::numeric_limits<Integer>;
    if (std::isnan(value)) return 0;
    return TruncateTo<Integer>(value).value_or(value < 0 ? Limits::min() : Limits::max());
}

// Rounds half to even and stops at the type's limits; NaN gives 0.
template <std::integral Integer>
Integer RoundClamped(double value) {
    return TruncateClamped<Integer>(std::nearbyint(value));
}

}  // namespace velmora
