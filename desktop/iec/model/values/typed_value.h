// A value of a basic type, with its comparisons, conversions and the arithmetic that constant folding needs.
// It carries no type number: every operation is told the type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "desktop/iec/model/language/type_numbers.h"
#include "runtime/plcvm/lib/image/image.h"

namespace velmora {

// The virtual machine's cell: `TIecValue{}` is zero, `value.Get<std::int32_t>()` reads a DINT.
using TIecValue = VmCell;

inline constexpr double kTimeLimitMs = 1e17;
inline constexpr double kDefaultDateTimeValue = 36526;  // 2000-01-01 00:00

inline TIecValue MakeBoolValue(bool value) {
    return TIecValue::Of(value);
}
inline TIecValue MakeIntValue(std::int16_t value) {
    return TIecValue::Of(value);
}
inline TIecValue MakeDintValue(std::int32_t value) {
    return TIecValue::Of(value);
}
inline TIecValue MakeRealValue(float value) {
    return TIecValue::Of(value);
}
// Also for TIME and DATE_AND_TIME.
inline TIecValue MakeLrealValue(double value) {
    return TIecValue::Of(value);
}

// The type's default: zero, but 2000-01-01 for DATE_AND_TIME.
TIecValue ClearTypedValue(IecTypeNo typeNo);
// Nothing for BOOL and for types without values.
std::optional<TIecValue> MakeTypedOne(IecTypeNo typeNo);

// Reals within 1e-6 are equal, and dates within a millisecond. For a type without values all six are false.
bool TypedValuesEqual(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo);
bool TypedValuesNotEqual(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo);
bool TypedValueLess(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo);
bool TypedValueLessEq(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo);
bool TypedValueGreater(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo);
bool TypedValueGreaterEq(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo);
// Of equal values, the first.
TIecValue TypedValueMin(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo);
TIecValue TypedValueMax(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo);

// These are exact: the compiler drops terms on their word.
bool IsZeroValue(const TIecValue& value, IecTypeNo typeNo);
bool IsOneValue(const TIecValue& value, IecTypeNo typeNo);
bool IsAllBitsSetValue(const TIecValue& value, IecTypeNo typeNo);

// A pair without an explicit conversion gives the target's default here, and leaves the value alone in the second.
void ConvertTypedValue(IecTypeNo from, IecTypeNo to, TIecValue& value);
void ConvertTypedValueInPlace(IecTypeNo from, IecTypeNo to, TIecValue& value);

// The next smaller type if the value fits into it. Throws for a type other than DINT and INT.
IecTypeNo NarrowIntegerType(IecTypeNo typeNo, std::int32_t value);

// Durations are milliseconds and wrap at kTimeLimitMs; dates are days and do not wrap.
double WrapTimeValue(double ms);
double AddTimeValues(double a, double b);
double SubTimeValues(double a, double b);
double MulTimeValue(double a, double b);
double DtAddTime(double dateTime, double ms);
double DtSubTime(double dateTime, double ms);
double DtDiffMs(double first, double second);

// A negative count rotates the other way.
std::int16_t RolInt(std::int16_t value, std::int16_t count);
std::int16_t RorInt(std::int16_t value, std::int16_t count);
std::int32_t RolDint(std::int32_t value, std::int32_t count);
std::int32_t RorDint(std::int32_t value, std::int32_t count);

}  // namespace velmora
