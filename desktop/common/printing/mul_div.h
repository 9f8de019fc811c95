// Integer scaling as the page geometry of printing needs it: a * b / c without overflow, to the nearest integer,
// halves away from zero; and a round that takes halves to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>

namespace velmora {

inline int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c == 0) return -1;
    const std::int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t n = product < 0 ? -product : product;
    const std::int64_t d = c < 0 ? -c : c;
    const std::int64_t quotient = (2 * n + d) / (2 * d);
    return static_cast<int>(negative ? -quotient : quotient);
}

inline int RoundEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace velmora
