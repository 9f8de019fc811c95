// Numbers to text and back. The Try forms answer nothing for a bad text, the plain forms throw EConvertError.
// A real that is not finite is written "NAN", "INF" or "-INF".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/format_settings.h"

namespace velmora {

// Blanks, an optional sign, then decimal digits or "$" or "0x" and hexadecimal ones. Hexadecimal digits give the
// bit pattern: "$FFFFFFFF" is -1 in 32 bits.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// The messages of a text that is no number, as the user's windows show them (CP1251).
std::string InvalidIntegerText(std::string_view text);
std::string InvalidFloatText(std::string_view text);

// A finite real with the settings' decimal separator and an optional exponent.
std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());
double StrToFloat(std::string_view text, const TFormatSettings& settings = FormatSettings());

// Upper case, at least `digits` long.
std::string IntToHex(std::uint64_t value, int digits);

// The shortest text of at most `digits` significant digits: "0.25", "1E20", "1.5E-7".
std::string FloatToGeneral(double value, int digits, const TFormatSettings& settings = FormatSettings());
// The general form with 15 digits.
std::string FloatToStr(double value, const TFormatSettings& settings = FormatSettings());
// "1234.50", and with groups "1 234.50". A value that rounds to zero has no sign.
std::string FloatToFixed(double value, int decimals, const TFormatSettings& settings = FormatSettings());
std::string FloatToGrouped(double value, int decimals, const TFormatSettings& settings = FormatSettings());
// "1.23E+003" for three significant digits.
std::string FloatToExponent(double value, int digits, const TFormatSettings& settings = FormatSettings());

// A finite value's magnitude rounded to `count` significant digits: d.ddd times ten to the exponent.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};
DecimalDigits SignificantDigits(double value, int count);

// "1234567" becomes "1 234 567"; a separator of 0 changes nothing.
std::string GroupThousands(std::string digits, char separator);

}  // namespace velmora
