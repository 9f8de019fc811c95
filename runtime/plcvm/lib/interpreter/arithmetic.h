// What the commands that compute a value do, as plain functions of their operands. One that can fail gives a
// Checked value: the result is defined and stored even then.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <limits>

#include "core/numbers/floats.h"
#include "core/time/date_time.h"
#include "core/time/duration.h"
#include "runtime/plcvm/lib/image/conversions.h"
#include "runtime/plcvm/lib/interpreter/math_functions.h"
#include "runtime/plcvm/lib/interpreter/value_types.h"

namespace velmora::vm {

// Integers are computed without sign and at least 32 bits wide, where overflow wraps round.
template <class T>
constexpr auto Wide(T value) {
    if constexpr (std::integral<T>) {
        return static_cast<std::uint32_t>(value);
    } else {
        return value;
    }
}

template <class T>
T Add(T a, T b) {
    return static_cast<T>(Wide(a) + Wide(b));
}

template <class T>
T Subtract(T a, T b) {
    return static_cast<T>(Wide(a) - Wide(b));
}

template <class T>
T Multiply(T a, T b) {
    return static_cast<T>(Wide(a) * Wide(b));
}

template <class T>
T Negate(T a) {
    return static_cast<T>(-Wide(a));
}

template <class T>
T Absolute(T a) {
    if constexpr (std::integral<T>) {
        return a < 0 ? Negate(a) : a;
    } else {
        return std::abs(a);
    }
}

// Division by -1 is kept from the processor, which traps when it would overflow.
template <class T>
Checked<T> Divide(T a, T b) {
    if (b == 0) return {0, VmErrorCode::DivisionByZero};
    if (std::integral<T> && b == -1) return {Negate(a)};
    return {static_cast<T>(a / b)};
}

template <class T>
Checked<T> Modulo(T a, T b) {
    if (b == 0) return {0, VmErrorCode::DivisionByZero};
    if constexpr (std::integral<T>) {
        return {static_cast<T>(b == -1 ? 0 : a % b)};
    } else {
        return {std::fmod(a, b)};
    }
}

template <class T>
Time MultiplyTime(Time time, T factor) {
    return time * factor;
}

template <class T>
Checked<Time> DivideTime(Time time, T divisor) {
    return Divide<Time>(time, divisor);
}

inline DateTime AddToDateTime(DateTime moment, Time time) {
    return DtIncDateTime(moment, time);
}

inline DateTime SubtractFromDateTime(DateTime moment, Time time) {
    return DtIncDateTime(moment, -time);
}

inline Time SubtractDateTimes(DateTime a, DateTime b) {
    return DtDiffDateTime(a, b);
}

template <class T>
Checked<T> Narrowed(Checked<double> result) {
    return {static_cast<T>(result.value), result.error, result.parameter};
}

template <class T, MathFunction kFunction>
Checked<T> Math(T x) {
    return Narrowed<T>(ComputeMath(kFunction, x));
}

template <class T>
Checked<T> Power(T base, T exponent) {
    return Narrowed<T>(ComputePower(base, exponent));
}

template <class T>
T Round(T x) {
    return static_cast<T>(fround(x));
}

template <class T>
T Truncate(T x) {
    return static_cast<T>(ftrunc(x));
}

template <class T>
T Fraction(T x) {
    return x - Truncate(x);
}

enum class Shift { Left, Right, RotateLeft, RotateRight };

template <class T, Shift kShift>
Checked<T> Shifted(T value, T count) {
    constexpr int kCountMask = 31;
    if (count < 0) return {0, VmErrorCode::InvalidParameter};
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    const int places = count & kCountMask;
    switch (kShift) {
        case Shift::Left: return {static_cast<T>(Wide(bits) << places)};
        case Shift::Right: return {static_cast<T>(Wide(bits) >> places)};
        case Shift::RotateLeft: return {static_cast<T>(std::rotl(bits, places))};
        case Shift::RotateRight: return {static_cast<T>(std::rotr(bits, places))};
    }
}

template <class T>
T Not(T a) {
    if constexpr (std::same_as<T, Bool>) {
        return !a;
    } else {
        return static_cast<T>(~a);
    }
}

template <class T>
T And(T a, T b) {
    return static_cast<T>(a & b);
}

template <class T>
T Or(T a, T b) {
    return static_cast<T>(a | b);
}

template <class T>
T Xor(T a, T b) {
    return static_cast<T>(a ^ b);
}

// Reals are compared by their difference, so NaN, and an infinity against itself, count as greater.
template <class T>
VmComparison Compare(T a, T b) {
    if constexpr (std::floating_point<T>) {
        a -= b;
        b = 0;
    }
    // Greater 0, Equal 1, Less 2, without a branch: the compare register is then stored once.
    return static_cast<VmComparison>(static_cast<unsigned>(a <= b) + static_cast<unsigned>(a < b));
}

inline VmComparison CompareTimes(Time a, Time b) {
    return Compare(TmCompareTime(a, b), 0);
}

inline VmComparison CompareDateTimes(DateTime a, DateTime b) {
    return Compare(DtCompareDateTime(a, b), 0);
}

// For the conversions that cannot fail.
template <class From, class To>
To Convert(From source) {
    return static_cast<To>(source);
}

// The range is tested before rounding. Only an LREAL's NaN counts as out of range.
template <class To, class From>
Checked<To> RangeChecked(To result, From source) {
    const double value = source;
    const bool outside = value < std::numeric_limits<To>::lowest() || value > std::numeric_limits<To>::max() ||
                         (std::same_as<From, Lreal> && std::isnan(value));
    return {result, outside ? VmErrorCode::OutOfRange : VmErrorCode::None};
}

template <class From, auto kConvert>
auto Narrow(From source) {
    return RangeChecked(kConvert(source), source);
}

}  // namespace velmora::vm
