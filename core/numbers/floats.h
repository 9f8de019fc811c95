// Rounding, classification and tolerant comparison of point values and date-times.
// NaN equals NaN and lies below everything else; the two infinities equal each other.
#pragma once

#include <cmath>

namespace velmora {

inline double ftrunc(double x) {
    return std::trunc(x);
}
inline double ffrac(double x) {
    return x - ftrunc(x);
}

// Halves go to the even neighbour; NaN gives 0. Never a negative zero, which would print as "-0".
inline double roundb(double x) {
    return std::isnan(x) ? 0.0 : std::nearbyint(x) + 0.0;
}
inline double fround(double x) {
    return roundb(x);
}

inline bool fisinfnan(double x) {
    return !std::isfinite(x);
}
inline bool fisinf(double x) {
    return std::isinf(x);
}
inline bool fisnan(double x) {
    return std::isnan(x);
}
inline bool fisneg(double x) {
    return std::signbit(x);
}
inline bool fiszero(double x) {
    return x == 0.0;
}

// A tolerance of 0 compares exactly; otherwise the difference must be below it.
inline bool fisequal(double a, double b, double tolerance) {
    if (fisnan(a) || fisnan(b)) return fisnan(a) && fisnan(b);
    if (fisinf(a) || fisinf(b)) return fisinf(a) && fisinf(b);
    return fiszero(tolerance) ? a == b : std::fabs(a - b) < tolerance;
}

inline bool fischanged(double a, double b, double tolerance) {
    return !fisequal(a, b, tolerance);
}

// -1, 0 or 1.
inline int fcompare(double a, double b, double tolerance) {
    if (fisequal(a, b, tolerance)) return 0;
    return fisnan(a) || a < b ? -1 : 1;
}

}  // namespace velmora
