#include "desktop/mimic/values/basic_value.h"

#include <cmath>
#include <limits>
#include <utility>

#include "core/format/formats.h"
#include "core/numbers/floats.h"
#include "core/time/date_time.h"
#include "core/time/duration.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/ident_map.h"
#include "platform/base/number_picture.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "runtime/plcvm/lib/image/conversions.h"

namespace velmora {
namespace {

using enum TBasicType;

constexpr std::uint32_t kSupportedTypes = 0xFE;
constexpr TBasicType kLastType = DateAndTime;

constexpr TIdentMapEntry kTypeNames[] = {
    {1, "BOOL"}, {4, "INT"}, {2, "DINT"}, {5, "REAL"}, {3, "LREAL"}, {6, "TIME"}, {7, "DATE_AND_TIME"},
};

constexpr std::string_view kUnknownText = "?";

[[noreturn]] void ThrowBadValue(TBasicType type, std::string_view text) {
    throw EConvertError{Format("Недопустимое значение типа %s (%s)"_cp, BasicTypeToStr(static_cast<int>(type)), text)};
}

void RequireSupported(TBasicType type) {
    if (!IsBasicTypeSupported(static_cast<int>(type))) {
        throw EConvertError{Format("Неподдерживаемый базовый тип данных (%d)"_cp, static_cast<int>(type))};
    }
}

// A BOOL counts as TRUE when its byte is not zero.
bool BoolOf(const TBasicValue& value) {
    return value.AsByte() != 0;
}

// The real forms of the range checks and their messages.
struct RealRange {
    double least;
    double limit;
};
constexpr RealRange kLrealRange{5E-324, 1.7E308};
constexpr RealRange kRealRange{1.5E-45, 3.4E38};

std::optional<double> ParseRealText(TBasicType type, std::string_view text, std::string_view shown,
                                    const TFormatSettings& settings) {
    const std::optional<double> number = TryStrToFloat(Trim(text), settings);
    if (!number) return std::nullopt;
    const RealRange range = type == Real ? kRealRange : kLrealRange;
    const double magnitude = std::fabs(*number);
    if (*number != 0 && (magnitude < range.least || magnitude >= range.limit)) {
        throw EConvertError{
            Format("%s - недопустимое значение для типа %s. Значение должно лежать в пределах от %g до %g"_cp, shown,
                   BasicTypeToStr(static_cast<int>(type)), range.least, range.limit)};
    }
    return number;
}

TBasicValue RealValue(TBasicType type, double number) {
    return type == Real ? TBasicValue::FromFloat32(static_cast<float>(number)) : TBasicValue::FromFloat64(number);
}

// Days, hours, minutes, seconds and milliseconds, each at most once and in that order: "1D2H3M4S5MS".
enum class DurationUnit { Day, Hour, Minute, Second, Millisecond };
constexpr double kUnitMilliseconds[] = {86'400'000.0, 3'600'000.0, 60'000.0, 1000.0, 1.0};

std::optional<double> ReadDuration(std::string_view given) {
    const std::string text = ToUpper(RemoveChars(Trim(given), "_"));
    if (text.empty()) return std::nullopt;
    std::size_t at = 0;
    double sign = 1;
    if (text[at] == '+' || text[at] == '-') sign = text[at++] == '-' ? -1 : 1;
    double total = 0;
    int lastUnit = -1;
    while (at < text.size()) {
        const std::size_t digitsStart = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        const std::string_view digits{text.data() + digitsStart, at - digitsStart};
        if (at == text.size()) break;  // digits after the last unit are ignored
        DurationUnit unit;
        switch (text[at]) {
            case 'D': unit = DurationUnit::Day; break;
            case 'H': unit = DurationUnit::Hour; break;
            case 'S': unit = DurationUnit::Second; break;
            case 'M':
                if (at + 1 < text.size() && text[at + 1] == 'S') {
                    unit = DurationUnit::Millisecond;
                    ++at;
                } else if (at + 1 == text.size() || (text[at + 1] >= '0' && text[at + 1] <= '9')) {
                    unit = DurationUnit::Minute;
                } else {
                    return std::nullopt;
                }
                break;
            default: return std::nullopt;
        }
        ++at;
        if (static_cast<int>(unit) <= lastUnit) return std::nullopt;
        lastUnit = static_cast<int>(unit);
        // Each count is a 32-bit unsigned number; a missing or larger one fails as the integer parse does.
        const std::optional<std::int64_t> count = digits.empty() ? std::nullopt : TryStrToInt64(digits);
        if (!count || *count > std::numeric_limits<std::uint32_t>::max()) {
            throw EConvertError{InvalidIntegerText(digits)};
        }
        total += static_cast<double>(*count) * kUnitMilliseconds[static_cast<int>(unit)];
    }
    if (lastUnit < 0) return std::nullopt;
    return sign * total;
}

std::string WriteDuration(double milliseconds) {
    std::string text = milliseconds < 0 ? "-" : "";
    double rest = std::trunc(std::fabs(milliseconds));
    constexpr std::string_view kUnitNames[] = {"D", "H", "M", "S", "MS"};
    for (int unit = 0; unit < 5; ++unit) {
        const double count = std::floor(rest / kUnitMilliseconds[unit]);
        rest -= count * kUnitMilliseconds[unit];
        if (count > 0) text += Format("%.0f", count) + std::string{kUnitNames[unit]};
    }
    return text;
}

// "dd.mm.yyyy hh:nn:ss", the stored form of a date-time.
std::optional<double> ReadStoredDateTime(std::string_view text) {
    text = Trim(text);
    if (text.size() != 19 || text[2] != '.' || text[5] != '.' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto field = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (const char digit : text.substr(at, length)) {
            if (digit < '0' || digit > '9') return std::nullopt;
            value = value * 10 + (digit - '0');
        }
        return value;
    };
    const auto day = field(0, 2), month = field(3, 2), year = field(6, 4), hour = field(11, 2), minute = field(14, 2),
               second = field(17, 2);
    if (!day || !month || !year || !hour || !minute || !second) return std::nullopt;
    int code = 0;
    const double dateTime = DtEncodeDateTime(
        {.year = *year, .month = *month, .day = *day, .hour = *hour, .minute = *minute, .second = *second}, &code);
    if (code != 0) return std::nullopt;
    return dateTime;
}

TFormatSettings WithDecimalSeparator(char separator) {
    TFormatSettings settings = FormatSettings();
    settings.decimalSeparator = separator;
    return settings;
}

}  // namespace

bool IsBasicTypeSupported(int code) {
    return code >= 0 && code <= 15 && (kSupportedTypes >> code & 1) != 0;
}

void GetBasicTypeNames(TStringList& names) {
    names.Clear();
    for (int code = 1; code <= static_cast<int>(kLastType); ++code) {
        names.Add(BasicTypeToStr(code), reinterpret_cast<TObject*>(static_cast<std::intptr_t>(code)));
    }
}

std::string BasicTypeToStr(int code) {
    if (const auto name = IntToIdent(code, kTypeNames)) return std::string{*name};
    throw EConvertError{Format("Неизвестный базовый тип данных (%d)"_cp, code)};
}

std::string BasicTypeToStrDef(int code) {
    return IntToIdentDef(code, kUnknownText, kTypeNames);
}

std::optional<TBasicType> IdentToBasicType(std::string_view text) {
    if (const auto code = IdentToIntEx(text, kTypeNames)) return static_cast<TBasicType>(*code);
    return std::nullopt;
}

TBasicValue GetBasicTypeDefault(TBasicType type) {
    return type == DateAndTime ? TBasicValue::FromFloat64(kDefaultDateTime) : TBasicValue{};
}

double BasicValueAsDouble(TBasicType type, const TBasicValue& value) {
    switch (type) {
        case Bool: return BoolOf(value) ? 1 : 0;
        case Dint: return value.AsInt32();
        case Int: return value.AsInt16();
        case Real: return value.AsFloat32();
        case Lreal:
        case Time:
        case DateAndTime: return value.AsFloat64();
        default: return 0;
    }
}

int CompareBasicValues(TBasicType type, const TBasicValue& a, const TBasicValue& b) {
    RequireSupported(type);
    const auto order = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
    switch (type) {
        case Bool: return order(a.AsByte(), b.AsByte());
        case Dint: return order(a.AsInt32(), b.AsInt32());
        case Int: return order(a.AsInt16(), b.AsInt16());
        case Lreal: return fcompare(a.AsFloat64(), b.AsFloat64(), 0);
        case Real: return fcompare(a.AsFloat32(), b.AsFloat32(), 0);
        case Time: return TmCompareTime(std::trunc(a.AsFloat64()), std::trunc(b.AsFloat64()));
        default: return DtCompareDateTime(a.AsFloat64(), b.AsFloat64());
    }
}

int CompareBasicValueTexts(TBasicType typeA, const TBasicValue& a, TBasicType typeB, const TBasicValue& b) {
    RequireSupported(typeA);
    RequireSupported(typeB);
    return CompareText(BasicValueToStr(typeA, a), BasicValueToStr(typeB, b));
}

std::optional<bool> BasicValueToBool(TBasicType from, const TBasicValue& value) {
    switch (from) {
        case Bool: return BoolOf(value);
        case Dint: return VmInt32ToBool(value.AsInt32());
        case Lreal: return VmFloat64ToBool(value.AsFloat64());
        case Int: return VmInt16ToBool(value.AsInt16());
        case Real: return VmFloat32ToBool(value.AsFloat32());
        case Time: return VmTimeToBool(value.AsFloat64());
        case DateAndTime: return VmDateTimeToBool(value.AsFloat64());
        default: return std::nullopt;
    }
}

std::optional<std::int32_t> BasicValueToDint(TBasicType from, const TBasicValue& value) {
    switch (from) {
        case Bool: return VmBoolToInt32(BoolOf(value));
        case Dint: return value.AsInt32();
        case Lreal: return VmFloat64ToInt32(value.AsFloat64());
        case Int: return VmInt16ToInt32(value.AsInt16());
        case Real: return VmFloat32ToInt32(value.AsFloat32());
        default: return std::nullopt;
    }
}

std::optional<double> BasicValueToFloat(TBasicType from, const TBasicValue& value) {
    switch (from) {
        case Bool: return VmBoolToFloat64(BoolOf(value));
        case Dint: return VmInt32ToFloat64(value.AsInt32());
        case Lreal: return value.AsFloat64();
        case Int: return VmInt16ToFloat64(value.AsInt16());
        case Real: return VmFloat32ToFloat64(value.AsFloat32());
        case Time: return VmTimeToFloat64(value.AsFloat64());
        case DateAndTime: return VmDateTimeToFloat64(value.AsFloat64());
        default: return std::nullopt;
    }
}

std::optional<std::int16_t> BasicValueToInt(TBasicType from, const TBasicValue& value) {
    switch (from) {
        case Bool: return VmBoolToInt16(BoolOf(value));
        case Dint: return VmInt32ToInt16(value.AsInt32());
        case Lreal: return VmFloat64ToInt16(value.AsFloat64());
        case Int: return value.AsInt16();
        case Real: return VmFloat32ToInt16(value.AsFloat32());
        default: return std::nullopt;
    }
}

std::optional<float> BasicValueToReal(TBasicType from, const TBasicValue& value) {
    switch (from) {
        case Bool: return VmBoolToFloat32(BoolOf(value));
        case Dint: return VmInt32ToFloat32(value.AsInt32());
        case Lreal: return VmFloat64ToFloat32(value.AsFloat64());
        case Int: return VmInt16ToFloat32(value.AsInt16());
        case Real: return value.AsFloat32();
        default: return std::nullopt;
    }
}

std::optional<double> BasicValueToTime(TBasicType from, const TBasicValue& value) {
    switch (from) {
        case Bool: return VmBoolToTime(BoolOf(value));
        case Dint: return VmInt32ToTime(value.AsInt32());
        case Lreal: return VmFloat64ToTime(value.AsFloat64());
        case Int: return VmInt16ToTime(value.AsInt16());
        case Real: return VmFloat32ToTime(value.AsFloat32());
        case Time: return value.AsFloat64();
        default: return std::nullopt;
    }
}

std::optional<double> BasicValueToDateTime(TBasicType from, const TBasicValue& value) {
    if (from == Lreal) return VmFloat64ToDateTime(value.AsFloat64());
    if (from == DateAndTime) return value.AsFloat64();
    return std::nullopt;
}

std::optional<TBasicValue> ConvertBasicValue(TBasicType from, const TBasicValue& value, TBasicType to) {
    if (from == to) return value;
    if (GetTypeConversionKind(static_cast<int>(from), static_cast<int>(to)) == 0) return std::nullopt;
    const auto wrap = [](const auto& converted, auto make) -> std::optional<TBasicValue> {
        if (!converted) return std::nullopt;
        return make(*converted);
    };
    switch (to) {
        case Bool: return wrap(BasicValueToBool(from, value), TBasicValue::FromBool);
        case Dint: return wrap(BasicValueToDint(from, value), TBasicValue::FromInt32);
        case Lreal: return wrap(BasicValueToFloat(from, value), TBasicValue::FromFloat64);
        case Int: return wrap(BasicValueToInt(from, value), TBasicValue::FromInt16);
        case Real: return wrap(BasicValueToReal(from, value), TBasicValue::FromFloat32);
        case Time: return wrap(BasicValueToTime(from, value), TBasicValue::FromFloat64);
        case DateAndTime: return wrap(BasicValueToDateTime(from, value), TBasicValue::FromFloat64);
        default: return std::nullopt;
    }
}

TBasicValue ConvertBasicValueDef(TBasicType from, TBasicType to, const TBasicValue& value) {
    return ConvertBasicValue(from, value, to).value_or(GetBasicTypeDefault(to));
}

std::optional<TBasicValue> ConvertLRealToBasicValue(TBasicType to, double value) {
    return ConvertBasicValue(Lreal, TBasicValue::FromFloat64(value), to);
}

std::optional<TBasicValue> StrToBasicValue(TBasicType type, std::string_view text) {
    switch (type) {
        case Bool: {
            const std::string upper = ToUpper(text);
            if (upper == "TRUE" || upper == "1") return TBasicValue::FromBool(true);
            if (upper == "FALSE" || upper == "0") return TBasicValue::FromBool(false);
            ThrowBadValue(type, upper);
        }
        case Dint:
            if (const auto number = TryStrToInt64(Trim(text)); number && std::in_range<std::int32_t>(*number)) {
                return TBasicValue::FromInt32(static_cast<std::int32_t>(*number));
            }
            ThrowBadValue(type, text);
        case Int: {
            const auto number = TryStrToInt64(Trim(text));
            if (!number || !std::in_range<std::int32_t>(*number)) ThrowBadValue(type, text);
            if (!std::in_range<std::int16_t>(*number)) {
                throw EConvertError{Format(
                    "%s - недопустимое значение для типа %s. Значение должно лежать в пределах от %d до %d"_cp, text,
                    "INT", std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max())};
            }
            return TBasicValue::FromInt16(static_cast<std::int16_t>(*number));
        }
        case Lreal:
        case Real:
            if (const auto number = ParseRealText(type, text, text, FormatSettings())) return RealValue(type, *number);
            ThrowBadValue(type, text);
        case Time: {
            int error = 0;
            const double milliseconds = TmStrToTime(text, &error);
            if (error == 0) return TBasicValue::FromFloat64(milliseconds);
            if (const auto duration = ReadDuration(text)) return TBasicValue::FromFloat64(*duration);
            ThrowBadValue(type, text);
        }
        case DateAndTime: {
            int error = 0;
            const double dateTime = DtStrToDateTime(text, &error);
            if (error == 0) return TBasicValue::FromFloat64(dateTime);
            ThrowBadValue(type, text);
        }
        case String: return TBasicValue{};
        default: return std::nullopt;
    }
}

TBasicParse TryStrToBasicValue(TBasicType type, std::string_view text) {
    try {
        return {.value = StrToBasicValue(type, text), .message = {}};
    } catch (const Exception& error) {
        return {.value = std::nullopt, .message = error.Message()};
    }
}

std::string BasicValueToStr(TBasicType type, const TBasicValue& value) {
    switch (type) {
        case Bool:
            if (value.AsByte() <= 1) return value.AsByte() != 0 ? "TRUE" : "FALSE";
            return std::string{kUnknownText};
        case Dint: return std::to_string(value.AsInt32());
        case Int: return std::to_string(value.AsInt16());
        case Lreal: return FloatToStr(value.AsFloat64());
        case Real: return FloatToStr(value.AsFloat32());
        case Time: return TmTimeToStr(value.AsFloat64());
        case DateAndTime: return DtDateTimeToStr(value.AsFloat64());
        default: return std::string{kUnknownText};
    }
}

std::optional<std::string> BasicValueToStrChecked(TBasicType type, const TBasicValue& value) {
    std::string text = BasicValueToStr(type, value);
    if (text == kUnknownText) return std::nullopt;
    return text;
}

std::string FormatBasicValueRadix(TBasicType type, const TBasicValue& value, TIntegerRadix radix) {
    const bool narrow = type == Int;
    std::uint32_t bits = 0;
    if (narrow) {
        bits = static_cast<std::uint16_t>(value.AsInt16());
    } else if (const auto dint = BasicValueToDint(type, value)) {
        bits = static_cast<std::uint32_t>(*dint);
    } else {
        return BasicValueToStr(type, value);
    }
    const auto withoutLeadingZeros = [](std::string text) {
        const std::size_t first = text.find_first_not_of("0_");
        return first == std::string::npos ? text : text.substr(first);
    };
    const auto fill = [&](std::string pattern, unsigned digitBits, unsigned width) {
        std::uint32_t rest = bits;
        unsigned written = 0;
        for (auto place = pattern.rbegin(); place != pattern.rend() && written < width; ++place) {
            if (*place == '_') continue;
            if (rest == 0) break;
            *place = static_cast<char>('0' + (rest & ((1u << digitBits) - 1)));
            rest >>= digitBits;
            ++written;
        }
        return withoutLeadingZeros(std::move(pattern));
    };
    switch (radix) {
        case TIntegerRadix::Binary:
            return narrow ? fill("00000000_00000000", 1, 16) : fill("00000000_00000000_00000000_00000000", 1, 32);
        case TIntegerRadix::Octal: return narrow ? fill("000000", 3, 6) : fill("00000_000000", 3, 11);
        case TIntegerRadix::Hexadecimal: {
            const std::uint32_t pattern = narrow ? static_cast<std::uint32_t>(value.AsInt16()) : bits;
            const int digits = narrow && value.AsInt16() >= 0 ? 4 : 8;
            return withoutLeadingZeros(IntToHex(pattern, digits));
        }
        default: return narrow ? std::to_string(value.AsInt16()) : std::to_string(static_cast<std::int32_t>(bits));
    }
}

std::string FormatBasicValue(TBasicType type, const TBasicValue& value, std::string_view format) {
    switch (type) {
        case Bool: return BasicValueToStr(type, value);
        case Dint:
        case Int:
        case Lreal:
        case Real: {
            const double number = BasicValueAsDouble(type, value);
            return format.empty() ? FloatToStr(number) : FormatFloat(format, number);
        }
        case Time: return FmtTimeToStr(format, value.AsFloat64());
        case DateAndTime: return FmtDateTimeToStr(format, value.AsFloat64());
        case String: return {};
        default: return std::string{kUnknownText};
    }
}

std::string BasicValueToStoredText(TBasicType type, const TBasicValue& value) {
    switch (type) {
        case Lreal: return FloatToStr(value.AsFloat64(), InvariantFormatSettings());
        case Real: return FloatToStr(value.AsFloat32(), InvariantFormatSettings());
        case Time:
            if (std::fmod(std::trunc(value.AsFloat64()), 1000.0) != 0) return WriteDuration(value.AsFloat64());
            return BasicValueToStr(type, value);
        case DateAndTime: {
            const DtRecord fields = DtDecodeDateTime(value.AsFloat64());
            return Format("%.2d.%.2d.%.4d %.2d:%.2d:%.2d", fields.day, fields.month, fields.year, fields.hour,
                          fields.minute, fields.second);
        }
        default: return BasicValueToStr(type, value);
    }
}

std::optional<TBasicValue> StoredTextToBasicValue(TBasicType type, std::string_view text) {
    switch (type) {
        case Lreal:
        case Real:
            for (const char separator : {'.', ','}) {
                if (const auto number = ParseRealText(type, text, text, WithDecimalSeparator(separator))) {
                    return RealValue(type, *number);
                }
            }
            break;
        case Time:
            try {
                if (const auto duration = ReadDuration(text)) return TBasicValue::FromFloat64(*duration);
            } catch (const EConvertError&) {
            }
            break;
        case DateAndTime:
            if (const auto dateTime = ReadStoredDateTime(text)) return TBasicValue::FromFloat64(*dateTime);
            break;
        default: break;
    }
    return StrToBasicValue(type, text);
}

int BasicTypeCompatibility(TBasicType basic, int iecType) {
    return GetTypeConversionKind(static_cast<int>(basic), iecType);
}

int BasicTypeToIecType(TBasicType type) {
    const int code = static_cast<int>(type);
    return code >= 1 && code <= static_cast<int>(kLastType) ? code : 0;
}

}  // namespace velmora
