// Typed values, and arrays of them, as the literals that editors, listings and the debugger show.
// The decimal separator is always ".".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/values/array_shape.h"
#include "desktop/iec/model/values/typed_value.h"

namespace velmora {

// The picture in which TypedValueToStr writes reals, for the whole process; empty for the plain form. Main thread.
const std::string& TypedValueFloatFormat();
void SetTypedValueFloatFormat(std::string_view picture);
// "?" for a type without values. The base acts on integers only, the picture on reals only.
std::string TypedValueToStr(IecTypeNo typeNo, const TIecValue& value);
std::string TypedValueToStrBase(IecTypeNo typeNo, const TIecValue& value, TCalcBase base);
std::string TypedValueToStrFmt(IecTypeNo typeNo, const TIecValue& value, std::string_view picture);
// For a cell whose type is not known: "(BOOL=TRUE; DINT=1; ...)".
std::string ValueAsAllTypesToStr(const TIecValue& value);

std::string BoolToIecStr(bool value);
std::string IntToIecStr(std::int32_t value);
std::string IntToIecStrBase(std::int32_t value, IecTypeNo typeNo, TCalcBase base);  // throws unless DINT or INT
std::string FloatToIecStr(double value);
std::string FormatFloatIec(std::string_view picture, double value);
std::string TimeToIecStr(double ms);
std::string DtToIecStr(double dateTime);

// "(1, 2)", and for more dimensions "((1, 2), (3, 4))". Cells that are missing show as zero.
std::string RowValuesToStr(std::span<const TIecValue> cells, IecTypeNo typeNo, bool markTimers = false);
std::string ArrayValuesToStr(const TArrayShape& shape, IecTypeNo typeNo, std::span<const TIecValue> cells,
                             bool markTimers = false);

}  // namespace velmora
