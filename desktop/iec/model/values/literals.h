// Reading literals: "TRUE", "16#FF", "1_000", "2.5E3", "T#1h_30m", "DT#2024-03-15-12:30:00". The decimal separator
// is always ".". A text that will not do throws EConvertError with a message for the user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/values/typed_value.h"

namespace velmora {

// Both change only the bytes of the type's width, and nothing for a type without values or after an error.
void StrToTypedValue(std::string_view text, IecTypeNo typeNo, TIecValue& value);
bool TryStrToTypedValue(std::string_view text, IecTypeNo typeNo, TIecValue& value, std::string& error);

bool StrToIecBool(std::string_view text);
std::int32_t StrToIecInt(std::string_view text);  // decimal, as is the next
std::int16_t StrToIecInt16(std::string_view text);
double StrToIecReal(std::string_view text);
float StrToIecReal32(std::string_view text);
double StrToIecTime(std::string_view text);  // milliseconds
double StrToIecDate(std::string_view text);  // days since 1899-12-30, as is the next
double StrToIecDateTime(std::string_view text);

// The digits are a pattern of 32 bits: 16#FFFFFFFF is -1.
std::int32_t BinLiteralToInt(std::string_view text);
std::int32_t OctLiteralToInt(std::string_view text);
std::int32_t HexLiteralToInt(std::string_view text);

enum class TLiteralCheck { Valid, BadPrefix, BadLength, BadDigit };
TLiteralCheck CheckBinLiteral(std::string_view text);
TLiteralCheck CheckOctLiteral(std::string_view text);
TLiteralCheck CheckHexLiteral(std::string_view text);
// The base in which an integer is written; cbDec for anything else.
TCalcBase LiteralKind(IecTypeNo typeNo, std::string_view text);

bool IsDintValue(std::int64_t value);
bool IsIntValue(std::int64_t value);
bool IsSintValue(std::int64_t value);
bool IsLrealValue(double value);
bool IsRealValue(double value);

}  // namespace velmora
