#include "desktop/iec/model/values/literals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "core/time/date_time.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

constexpr double kLrealLimit = 1.7e308;
constexpr double kRealLimit = 3.4e38;
constexpr double kLeastReal = 1.5e-45;

[[noreturn]] void ThrowMalformed(std::string_view type, std::string_view text) {
    throw EConvertError{Format("Недопустимое представление %s-значения (%s)"_cp, type, text)};
}

std::string OutOfRange(std::string_view type, std::string_view text) {
    return Format("%s - недопустимое значение для типа %s"_cp, text, type);
}

std::string Normalized(std::string_view text) {
    return ToUpperAscii(RemoveChars(Trim(text), "_"));
}

bool Skip(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// True for a minus.
bool SkipSign(std::string_view& text) {
    return !Skip(text, "+") && Skip(text, "-");
}

std::string_view TakeDigits(std::string_view& text) {
    const std::string_view digits{text.begin(), std::ranges::find_if_not(text, IsAsciiDigit)};
    text.remove_prefix(digits.size());
    return digits;
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    const std::string number = Normalized(text);
    std::string_view rest = number;
    SkipSign(rest);
    TakeDigits(rest);
    return rest.empty() ? TryStrToInt(number) : std::nullopt;
}

double ParseReal(std::string_view text, std::string_view type, bool (*inRange)(double)) {
    const std::string number = Normalized(text);
    std::string_view rest = number;
    const bool negative = SkipSign(rest);
    if (rest.empty() || !(IsAsciiDigit(rest.front()) || rest.front() == '.')) ThrowMalformed(type, text);

    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (end != rest.data() + rest.size()) ThrowMalformed(type, text);
    if (error != std::errc{} || !inRange(value)) throw EConvertError{OutOfRange(type, text)};
    return negative ? -value : value;
}

struct BasedForm {
    TCalcBase base;
    std::string_view prefix;
    int radix;
    std::size_t maxDigits;
    std::string_view system;  // as the message names it

    std::string Digits(std::string_view text) const { return RemoveChars(Trim(text.substr(prefix.size())), "_"); }

    TLiteralCheck Check(std::string_view text) const {
        if (!text.starts_with(prefix)) return TLiteralCheck::BadPrefix;
        const std::string digits = ToUpperAscii(Digits(text));
        if (digits.empty() || digits.size() > maxDigits) return TLiteralCheck::BadLength;
        const std::string_view allowed = std::string_view{"0123456789ABCDEF"}.substr(0, radix);
        return digits.find_first_not_of(allowed) == std::string::npos ? TLiteralCheck::Valid : TLiteralCheck::BadDigit;
    }

    std::int32_t Parse(std::string_view text) const {
        switch (Check(text)) {
            case TLiteralCheck::BadPrefix: Refuse(text, "начинается с неверного префикса."_cp);
            case TLiteralCheck::BadLength: Refuse(text, "содержит недопустимое число разрядов."_cp);
            case TLiteralCheck::BadDigit: Refuse(text, "содержит недопустимые символы."_cp);
            case TLiteralCheck::Valid: break;
        }
        return static_cast<std::int32_t>(std::stoull(Digits(text), nullptr, radix));
    }

    [[noreturn]] void Refuse(std::string_view text, std::string_view reason) const {
        throw EConvertError{
            Format("'%s' не является допустимым представлением целого числа в %s системе счисления, так как %s"_cp,
                   text, system, reason)};
    }
};

constexpr BasedForm kBinary{cbBin, "2#", 2, 32, "двоичной"_cp};
constexpr BasedForm kOctal{cbOct, "8#", 8, 11, "восьмеричной"_cp};
constexpr BasedForm kHexadecimal{cbHex, "16#", 16, 8, "шестнадцатиричной"_cp};

// By its prefix alone, so that a bad literal is told what is wrong with its digits.
const BasedForm* FormOf(std::string_view text) {
    for (const BasedForm* const form : {&kBinary, &kOctal, &kHexadecimal}) {
        if (text.starts_with(form->prefix)) return form;
    }
    return nullptr;
}

struct DurationUnit {
    std::string_view letters;
    double ms;
};

constexpr DurationUnit kDurationUnits[] = {
    {"D", kMsPerDay}, {"H", kMsPerHour}, {"M", kMsPerMinute}, {"S", kMsPerSecond}, {"MS", 1},
};

// Units come in the table's order, each once. Digits at the end without a unit count for nothing.
std::optional<double> ParseDuration(std::string_view text) {
    double total = 0;
    const DurationUnit* next = std::begin(kDurationUnits);
    for (std::string_view digits = TakeDigits(text); !text.empty(); digits = TakeDigits(text)) {
        const std::string_view letters = text.substr(0, text.starts_with("MS") ? 2 : 1);
        next = std::ranges::find(next, std::end(kDurationUnits), letters, &DurationUnit::letters);
        if (next == std::end(kDurationUnits)) return std::nullopt;
        text.remove_prefix(letters.size());
        if (letters == "M" && !text.empty() && !IsAsciiDigit(text.front())) return std::nullopt;
        total += StrToInt(digits) * next++->ms;
    }
    return total;
}

bool TakeNumber(std::string_view& text, int& number) {
    const auto parsed = TryStrToInt(TakeDigits(text));
    number = parsed.value_or(0);
    return parsed.has_value();
}

bool TakeDate(std::string_view& text, TDateTimeFields& fields) {
    return TakeNumber(text, fields.year) && Skip(text, "-") && TakeNumber(text, fields.month) && Skip(text, "-") &&
           TakeNumber(text, fields.day);
}

bool TakeTimeOfDay(std::string_view& text, TDateTimeFields& fields) {
    if (!Skip(text, "-")) text = TrimLeft(text);
    if (!TakeNumber(text, fields.hour) || !Skip(text, ":") || !TakeNumber(text, fields.minute)) return false;
    return !Skip(text, ":") || TakeNumber(text, fields.second);
}

std::optional<double> ParseDateTime(std::string_view text, bool mayHaveTime) {
    TDateTimeFields fields;
    if (!TakeDate(text, fields)) return std::nullopt;
    if (mayHaveTime && !text.empty() && !TakeTimeOfDay(text, fields)) return std::nullopt;
    return text.empty() ? EncodeDateTime(fields) : std::nullopt;
}

double ParseDateLiteral(std::string_view text, std::string_view shortPrefix, std::string_view type, bool mayHaveTime) {
    const std::string literal = Normalized(text);
    std::string_view rest = literal;
    const bool prefixed = Skip(rest, shortPrefix) || Skip(rest, Normalized(type) + '#');
    const auto value = prefixed ? ParseDateTime(rest, mayHaveTime) : std::nullopt;
    if (!value) ThrowMalformed(type, text);
    return *value;
}

}  // namespace

void StrToTypedValue(std::string_view text, IecTypeNo typeNo, TIecValue& value) {
    const BasedForm* const based = FormOf(text);
    switch (typeNo) {
        case kBoolType: return value.Set(StrToIecBool(text));
        case kDintType: return value.Set(based ? based->Parse(text) : StrToIecInt(text));
        case kIntType: return value.Set(based ? static_cast<std::int16_t>(based->Parse(text)) : StrToIecInt16(text));
        case kLrealType: return value.Set(StrToIecReal(text));
        case kRealType: return value.Set(StrToIecReal32(text));
        case kTimeType: return value.Set(StrToIecTime(text));
        case kDateTimeType: return value.Set(StrToIecDateTime(text));
        default: return;
    }
}

bool TryStrToTypedValue(std::string_view text, IecTypeNo typeNo, TIecValue& value, std::string& error) {
    error.clear();
    try {
        StrToTypedValue(text, typeNo, value);
        return true;
    } catch (const EConvertError& failure) {
        error = failure.Message();
        return false;
    }
}

bool StrToIecBool(std::string_view text) {
    const std::string literal = ToUpper(Trim(text));
    if (literal == "TRUE" || literal == "FALSE") return literal == "TRUE";
    std::string_view digit = literal;
    Skip(digit, "BOOL#");
    if (digit != "0" && digit != "1") ThrowMalformed("BOOL", digit);
    return digit == "1";
}

std::int32_t StrToIecInt(std::string_view text) {
    const auto value = ParseDecimal(text);
    if (!value) ThrowMalformed("DINT", text);
    return *value;
}

std::int16_t StrToIecInt16(std::string_view text) {
    const auto value = ParseDecimal(text);
    if (!value) ThrowMalformed("INT", text);
    if (!IsIntValue(*value)) {
        throw EConvertError{OutOfRange("INT", text) +
                            Format(". Значение должно лежать в пределах от %d до %d"_cp, INT16_MIN, INT16_MAX)};
    }
    return static_cast<std::int16_t>(*value);
}

double StrToIecReal(std::string_view text) {
    return ParseReal(text, "LREAL", IsLrealValue);
}

float StrToIecReal32(std::string_view text) {
    return static_cast<float>(ParseReal(text, "REAL", IsRealValue));
}

double StrToIecTime(std::string_view text) {
    const std::string literal = Normalized(text);
    std::string_view rest = literal;
    if (!Skip(rest, "T#") && !Skip(rest, "TIME#")) ThrowMalformed("TIME", text);
    const bool negative = SkipSign(rest);
    const auto ms = ParseDuration(rest);
    if (!ms) ThrowMalformed("TIME", text);
    return negative ? -*ms : *ms;
}

double StrToIecDate(std::string_view text) {
    return ParseDateLiteral(text, "D#", "DATE", false);
}

double StrToIecDateTime(std::string_view text) {
    return ParseDateLiteral(text, "DT#", "DATE_AND_TIME", true);
}

std::int32_t BinLiteralToInt(std::string_view text) {
    return kBinary.Parse(text);
}

std::int32_t OctLiteralToInt(std::string_view text) {
    return kOctal.Parse(text);
}

std::int32_t HexLiteralToInt(std::string_view text) {
    return kHexadecimal.Parse(text);
}

TLiteralCheck CheckBinLiteral(std::string_view text) {
    return kBinary.Check(text);
}

TLiteralCheck CheckOctLiteral(std::string_view text) {
    return kOctal.Check(text);
}

TLiteralCheck CheckHexLiteral(std::string_view text) {
    return kHexadecimal.Check(text);
}

TCalcBase LiteralKind(IecTypeNo typeNo, std::string_view text) {
    const BasedForm* const form = IsIntegerTypeNo(typeNo) ? FormOf(text) : nullptr;
    return form != nullptr && form->Check(text) == TLiteralCheck::Valid ? form->base : cbDec;
}

bool IsDintValue(std::int64_t value) {
    return std::in_range<std::int32_t>(value);
}

bool IsIntValue(std::int64_t value) {
    return std::in_range<std::int16_t>(value);
}

bool IsSintValue(std::int64_t value) {
    return std::in_range<std::int8_t>(value);
}

bool IsLrealValue(double value) {
    return std::abs(value) < kLrealLimit;
}

bool IsRealValue(double value) {
    return value == 0 || (std::abs(value) >= kLeastReal && std::abs(value) < kRealLimit);
}

}  // namespace velmora
