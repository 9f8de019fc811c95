#include "desktop/iec/model/values/typed_value.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <utility>

#include "core/time/date_time.h"
#include "desktop/iec/model/values/operations.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

constexpr double kRealTolerance = 1e-6;
constexpr double kTimeTolerance = 1e-12;

// A double holds every value of every type exactly.
double NumberOf(const TIecValue& value, IecTypeNo typeNo) {
    switch (typeNo) {
        case kBoolType: return value.Get<std::uint8_t>();
        case kDintType: return value.Get<std::int32_t>();
        case kIntType: return value.Get<std::int16_t>();
        case kRealType: return value.Get<float>();
        default: return value.Get<double>();
    }
}

// An integer keeps the low bits of the rounded number.
void SetNumber(TIecValue& value, IecTypeNo typeNo, double number) {
    const std::int64_t whole = RoundTo<std::int64_t>(number).value_or(0);
    value.ClearValue();
    switch (typeNo) {
        case kBoolType: return value.Set(number != 0);
        case kDintType: return value.Set(static_cast<std::int32_t>(whole));
        case kIntType: return value.Set(static_cast<std::int16_t>(whole));
        case kRealType: return value.Set(static_cast<float>(number));
        default: return value.Set(number);
    }
}

bool AreClose(double a, double b, IecTypeNo typeNo) {
    const double distance = std::abs(a - b);
    if (IsRealTypeNo(typeNo)) return distance <= kRealTolerance;
    if (typeNo == kTimeType) return distance <= std::max(std::min(std::abs(a), std::abs(b)), 1.0) * kTimeTolerance;
    return typeNo == kDateTimeType && distance < 1.0 / kMsPerDay;
}

std::partial_ordering Compare(const TIecValue& first, const TIecValue& second, IecTypeNo typeNo) {
    if (!IsValueType(typeNo)) return std::partial_ordering::unordered;
    const double a = NumberOf(first, typeNo);
    const double b = NumberOf(second, typeNo);
    return AreClose(a, b, typeNo) ? std::partial_ordering::equivalent : a <=> b;
}

bool CanConvert(IecTypeNo from, IecTypeNo to) {
    return CheckOperationTypes(IecOperation::Convert, from, to) != TOperandConversion::NotAllowed;
}

}  // namespace

TIecValue ClearTypedValue(IecTypeNo typeNo) {
    return typeNo == kDateTimeType ? MakeLrealValue(kDefaultDateTimeValue) : TIecValue{};
}

std::optional<TIecValue> MakeTypedOne(IecTypeNo typeNo) {
    if (!IsValueType(typeNo) || typeNo == kBoolType) return std::nullopt;
    TIecValue one{};
    SetNumber(one, typeNo, 1);
    return one;
}

bool TypedValuesEqual(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo) {
    return std::is_eq(Compare(a, b, typeNo));
}

bool TypedValuesNotEqual(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo) {
    return IsValueType(typeNo) && !TypedValuesEqual(a, b, typeNo);
}

bool TypedValueLess(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo) {
    return std::is_lt(Compare(a, b, typeNo));
}

bool TypedValueLessEq(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo) {
    return std::is_lteq(Compare(a, b, typeNo));
}

bool TypedValueGreater(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo) {
    return std::is_gt(Compare(a, b, typeNo));
}

bool TypedValueGreaterEq(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo) {
    return std::is_gteq(Compare(a, b, typeNo));
}

TIecValue TypedValueMin(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo) {
    return TypedValueLessEq(a, b, typeNo) ? a : b;
}

TIecValue TypedValueMax(const TIecValue& a, const TIecValue& b, IecTypeNo typeNo) {
    return TypedValueGreaterEq(a, b, typeNo) ? a : b;
}

bool IsZeroValue(const TIecValue& value, IecTypeNo typeNo) {
    return IsValueType(typeNo) && NumberOf(value, typeNo) == 0;
}

bool IsOneValue(const TIecValue& value, IecTypeNo typeNo) {
    return MakeTypedOne(typeNo) && NumberOf(value, typeNo) == 1;
}

bool IsAllBitsSetValue(const TIecValue& value, IecTypeNo typeNo) {
    if (typeNo == kBoolType) return value.Get<bool>();
    return IsIntegerTypeNo(typeNo) && NumberOf(value, typeNo) == -1;
}

void ConvertTypedValue(IecTypeNo from, IecTypeNo to, TIecValue& value) {
    if (CanConvert(from, to)) {
        ConvertTypedValueInPlace(from, to, value);
    } else {
        value = ClearTypedValue(to);
    }
}

void ConvertTypedValueInPlace(IecTypeNo from, IecTypeNo to, TIecValue& value) {
    if (from != to && CanConvert(from, to)) SetNumber(value, to, NumberOf(value, from));
}

IecTypeNo NarrowIntegerType(IecTypeNo typeNo, std::int32_t value) {
    if (typeNo == kDintType) return std::in_range<std::int16_t>(value) ? kIntType : kDintType;
    if (typeNo == kIntType) return std::in_range<std::int8_t>(value) ? kSintType : kIntType;
    ThrowUnknownBasicType(typeNo);
}

double WrapTimeValue(double ms) {
    return std::abs(ms) <= kTimeLimitMs ? ms : std::fmod(ms, kTimeLimitMs);
}

double AddTimeValues(double a, double b) {
    return WrapTimeValue(a + b);
}

double SubTimeValues(double a, double b) {
    return WrapTimeValue(a - b);
}

double MulTimeValue(double a, double b) {
    return WrapTimeValue(a * b);
}

double DtAddTime(double dateTime, double ms) {
    return dateTime + ms / kMsPerDay;
}

double DtSubTime(double dateTime, double ms) {
    return dateTime - ms / kMsPerDay;
}

double DtDiffMs(double first, double second) {
    return (first - second) * kMsPerDay;
}

std::int16_t RolInt(std::int16_t value, std::int16_t count) {
    return static_cast<std::int16_t>(std::rotl(static_cast<std::uint16_t>(value), count));
}

std::int16_t RorInt(std::int16_t value, std::int16_t count) {
    return static_cast<std::int16_t>(std::rotr(static_cast<std::uint16_t>(value), count));
}

std::int32_t RolDint(std::int32_t value, std::int32_t count) {
    return static_cast<std::int32_t>(std::rotl(static_cast<std::uint32_t>(value), count));
}

std::int32_t RorDint(std::int32_t value, std::int32_t count) {
    return static_cast<std::int32_t>(std::rotr(static_cast<std::uint32_t>(value), count));
}

}  // namespace velmora
