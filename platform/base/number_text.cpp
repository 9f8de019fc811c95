#include "platform/base/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kGeneralDigits = 15;
constexpr int kMaxDigits = 40;
constexpr int kSmallestPlainExponent = -4;
constexpr int kExponentWidth = 3;
constexpr std::size_t kGroupSize = 3;

bool TakePrefix(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Removes a leading sign and tells whether it was a minus.
bool TakeSign(std::string_view& text) {
    return !TakePrefix(text, "+") && TakePrefix(text, "-");
}

// Written out rather than through the trimming and prefix helpers: the stored-text reader parses every number of a
// diagram here, most of them a few digits.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    using Unsigned = std::make_unsigned_t<T>;
    // Nearly all are decimal digits alone, perhaps after a minus, and too few to overflow: they are summed at once.
    if (!text.empty()) {
        const char* digit = text.data() + (text.front() == '-' ? 1 : 0);
        const char* const last = text.data() + text.size();
        if (digit != last && last - digit <= std::numeric_limits<T>::digits10) {
            Unsigned magnitude = 0;
            while (digit != last && static_cast<unsigned char>(*digit - '0') < 10) {
                magnitude = magnitude * 10 + static_cast<Unsigned>(*digit++ - '0');
            }
            if (digit == last) return static_cast<T>(text.front() == '-' ? 0 - magnitude : magnitude);
        }
    }
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && IsBlankChar(*at)) ++at;
    const bool negative = at != end && *at == '-';
    if (at != end && (negative || *at == '+')) ++at;
    bool hexadecimal = false;
    if (at != end && *at == '$') {
        hexadecimal = true;
        ++at;
    } else if (end - at >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
        hexadecimal = true;
        at += 2;
    }

    Unsigned magnitude = 0;
    const auto [last, error] = std::from_chars(at, end, magnitude, hexadecimal ? 16 : 10);
    if (error != std::errc{} || last != end) return std::nullopt;
    const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    if (!hexadecimal && magnitude > limit) return std::nullopt;
    return static_cast<T>(negative ? 0 - magnitude : magnitude);
}

template <class T>
T Require(const std::optional<T>& value, std::string_view text, std::string (*message)(std::string_view)) {
    if (!value) throw EConvertError{message(text)};
    return *value;
}

std::string PrintMagnitude(double value, std::chars_format form, int precision) {
    std::array<char, std::numeric_limits<double>::max_exponent10 + 2 * kMaxDigits> buffer;
    const auto printed =
        std::to_chars(buffer.begin(), buffer.end(), std::abs(value), form, std::clamp(precision, 0, kMaxDigits));
    return {buffer.data(), printed.ptr};
}

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string WithSeparator(std::string digits, std::size_t wholeDigits, char separator) {
    if (digits.size() > wholeDigits) digits.insert(wholeDigits, 1, separator);
    return digits;
}

std::string Fixed(double value, int decimals, char decimalSeparator, char thousandSeparator) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    const std::string printed = PrintMagnitude(value, std::chars_format::fixed, decimals);
    const std::size_t point = printed.find('.');
    const bool showSign = value < 0 && printed.find_first_not_of("0.") != std::string::npos;

    std::string text = showSign ? "-" : "";
    text += GroupThousands(printed.substr(0, point), thousandSeparator);
    if (point != std::string::npos) text += decimalSeparator + printed.substr(point + 1);
    return text;
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    return ParseInteger<std::int32_t>(text);
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
    return ParseInteger<std::int64_t>(text);
}

std::int32_t StrToInt(std::string_view text) {
    return Require(TryStrToInt(text), text, InvalidIntegerText);
}

std::int64_t StrToInt64(std::string_view text) {
    return Require(TryStrToInt64(text), text, InvalidIntegerText);
}

std::string InvalidIntegerText(std::string_view text) {
    return "'" + std::string{text} + "' не является допустимым представлением целого числа"_cp;
}

std::string InvalidFloatText(std::string_view text) {
    return "'" + std::string{text} + "' не является допустимым представлением вещественного числа"_cp;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    return TryStrToInt(text).value_or(fallback);
}

std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& settings) {
    text = Trim(text);
    const bool negative = TakeSign(text);
    const bool foreignPoint = settings.decimalSeparator != '.' && text.find('.') != std::string_view::npos;
    if (foreignPoint || text.starts_with('-')) return std::nullopt;

    const std::string plain = ReplaceChar(text, settings.decimalSeparator, '.');
    const char* const last = plain.data() + plain.size();
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), last, value);
    if (error != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
    return Require(TryStrToFloat(text, settings), text, InvalidFloatText);
}

std::string IntToHex(std::uint64_t value, int digits) {
    std::array<char, 2 * sizeof value> buffer;
    const auto printed = std::to_chars(buffer.begin(), buffer.end(), value, 16);
    return PadLeft(ToUpperAscii(std::string_view{buffer.data(), printed.ptr}), digits, '0');
}

DecimalDigits SignificantDigits(double value, int count) {
    const std::string printed = PrintMagnitude(value, std::chars_format::scientific, count - 1);
    const std::size_t mark = printed.find('e');
    return {.digits = RemoveChars(printed.substr(0, mark), "."), .exponent = StrToInt(printed.substr(mark + 1))};
}

std::string GroupThousands(std::string digits, char separator) {
    if (separator == 0) return digits;
    for (std::size_t end = digits.size(); end > kGroupSize; end -= kGroupSize) {
        digits.insert(end - kGroupSize, 1, separator);
    }
    return digits;
}

std::string FloatToGeneral(double value, int digits, const TFormatSettings& settings) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (value == 0) return "0";
    const auto [allDigits, exponent] = SignificantDigits(value, digits);
    const std::string shown = TrimRightChar(allDigits, '0');
    const std::string sign = value < 0 ? "-" : "";
    const char point = settings.decimalSeparator;

    if (exponent >= std::ssize(allDigits) || exponent < kSmallestPlainExponent) {
        return sign + WithSeparator(shown, 1, point) + 'E' + std::to_string(exponent);
    }
    if (exponent < 0) return sign + WithSeparator(std::string(-exponent, '0') + shown, 1, point);
    return sign + WithSeparator(PadRight(shown, exponent + 1, '0'), exponent + 1, point);
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
    return FloatToGeneral(value, kGeneralDigits, settings);
}

std::string FloatToFixed(double value, int decimals, const TFormatSettings& settings) {
    return Fixed(value, decimals, settings.decimalSeparator, 0);
}

std::string FloatToGrouped(double value, int decimals, const TFormatSettings& settings) {
    return Fixed(value, decimals, settings.decimalSeparator, settings.thousandSeparator);
}

std::string FloatToExponent(double value, int digits, const TFormatSettings& settings) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    const auto [shown, exponent] = SignificantDigits(value, digits);
    const std::string mantissa = (value < 0 ? "-" : "") + WithSeparator(shown, 1, settings.decimalSeparator);
    return mantissa + (exponent < 0 ? "E-" : "E+") + PadLeft(std::to_string(std::abs(exponent)), kExponentWidth, '0');
}

}  // namespace velmora
