#include "desktop/iec/model/values/value_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/number_picture.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

struct BasedPicture {
    std::string_view prefix;
    int bitsPerDigit;
    std::string_view dint;
    std::string_view int16;
};

// In the order of TCalcBase, after cbDec.
constexpr BasedPicture kBasedPictures[] = {
    {"2#", 1, "00000000_00000000_00000000_00000000", "00000000_00000000"},
    {"16#", 4, "00000000", "0000"},
    {"8#", 3, "00000_000000", "000000"},
};

struct DurationPart {
    std::int64_t ms;
    std::string_view unit;
};

constexpr DurationPart kDurationParts[] = {
    {kMsPerDay, "d"}, {kMsPerHour, "h"}, {kMsPerMinute, "m"}, {kMsPerSecond, "s"}, {1, "ms"},
};

std::int32_t IntegerOf(IecTypeNo typeNo, const TIecValue& value) {
    return typeNo == kIntType ? value.Get<std::int16_t>() : value.Get<std::int32_t>();
}

double RealOf(IecTypeNo typeNo, const TIecValue& value) {
    return typeNo == kRealType ? value.Get<float>() : value.Get<double>();
}

std::string InParentheses(const std::vector<std::string>& items, std::string_view separator = ", ") {
    return '(' + JoinTexts(items, separator) + ')';
}

}  // namespace

namespace {

std::string& FloatPicture() {
    static std::string picture;
    return picture;
}

}  // namespace

const std::string& TypedValueFloatFormat() {
    return FloatPicture();
}

void SetTypedValueFloatFormat(std::string_view picture) {
    FloatPicture() = picture;
}

std::string TypedValueToStr(IecTypeNo typeNo, const TIecValue& value) {
    if (typeNo == kBoolType) return BoolToIecStr(value.Get<bool>());
    if (IsIntegerTypeNo(typeNo)) return IntToIecStr(IntegerOf(typeNo, value));
    if (IsRealTypeNo(typeNo) && !FloatPicture().empty()) return FormatFloatIec(FloatPicture(), RealOf(typeNo, value));
    if (IsRealTypeNo(typeNo)) return FloatToIecStr(RealOf(typeNo, value));
    if (typeNo == kTimeType) return TimeToIecStr(value.Get<double>());
    if (typeNo == kDateTimeType) return DtToIecStr(value.Get<double>());
    return "?";
}

std::string TypedValueToStrBase(IecTypeNo typeNo, const TIecValue& value, TCalcBase base) {
    return IsIntegerTypeNo(typeNo) ? IntToIecStrBase(IntegerOf(typeNo, value), typeNo, base)
                                   : TypedValueToStr(typeNo, value);
}

std::string TypedValueToStrFmt(IecTypeNo typeNo, const TIecValue& value, std::string_view picture) {
    return IsRealTypeNo(typeNo) ? FormatFloatIec(picture, RealOf(typeNo, value)) : TypedValueToStr(typeNo, value);
}

std::string ValueAsAllTypesToStr(const TIecValue& value) {
    std::vector<std::string> items;
    for (IecTypeNo typeNo = kBoolType; typeNo <= kAnyArrayType; ++typeNo) {
        if (!IsSupportedType(typeNo) || typeNo == kAnyNumType) continue;
        const std::string text = typeNo == kDateTimeType ? FmtDateTimeToStr("yyyy-mm-dd-hh:mm:ss", value.Get<double>())
                                                         : TypedValueToStr(typeNo, value);
        items.push_back(Format("%s=%s", IecTypeName(typeNo), text));
    }
    return InParentheses(items, "; ");
}

std::string BoolToIecStr(bool value) {
    return value ? "TRUE" : "FALSE";
}

std::string IntToIecStr(std::int32_t value) {
    return std::to_string(value);
}

std::string IntToIecStrBase(std::int32_t value, IecTypeNo typeNo, TCalcBase base) {
    if (!IsIntegerTypeNo(typeNo)) throw Exception{"Must Be Int Data Type"};
    if (base == cbDec) return IntToIecStr(value);

    const BasedPicture& picture = kBasedPictures[static_cast<int>(base) - 1];
    std::string digits{typeNo == kDintType ? picture.dint : picture.int16};
    std::uint32_t bits = typeNo == kDintType ? static_cast<std::uint32_t>(value) : static_cast<std::uint16_t>(value);
    for (auto digit = digits.rbegin(); bits != 0; ++digit) {
        if (*digit == '_') continue;
        *digit = "0123456789ABCDEF"[bits % (1U << picture.bitsPerDigit)];
        bits >>= picture.bitsPerDigit;
    }
    // Zero keeps the whole picture.
    if (const std::size_t first = digits.find_first_not_of("0_"); first != std::string::npos) digits.erase(0, first);
    return digits.insert(0, picture.prefix);
}

std::string FloatToIecStr(double value) {
    return FloatToStr(value, InvariantFormatSettings());
}

std::string FormatFloatIec(std::string_view picture, double value) {
    return FormatFloat(picture, value, InvariantFormatSettings());
}

std::string TimeToIecStr(double ms) {
    auto rest = RoundTo<std::int64_t>(std::abs(ms));
    if (!rest) return "?";
    std::vector<std::string> parts;
    for (const DurationPart& part : kDurationParts) {
        if (*rest >= part.ms) parts.push_back(Format("%d%s", *rest / part.ms, part.unit));
        *rest %= part.ms;
    }
    if (parts.empty()) return "T#0s";
    return (ms < 0 ? "T#-" : "T#") + JoinTexts(parts, "_");
}

std::string DtToIecStr(double dateTime) {
    return FormatDateTime("\"DT#\"yyyy-mm-dd-hh:mm:ss", dateTime, InvariantFormatSettings());
}

std::string RowValuesToStr(std::span<const TIecValue> cells, IecTypeNo typeNo, bool markTimers) {
    std::vector<std::string> items;
    for (const TIecValue& cell : cells) {
        const bool marked = markTimers && typeNo == kTimeType && cell.TimerRunning();
        items.push_back(TypedValueToStr(typeNo, cell) + (marked ? " (TIMER_ON)" : ""));
    }
    return InParentheses(items);
}

std::string ArrayValuesToStr(const TArrayShape& shape, IecTypeNo typeNo, std::span<const TIecValue> cells,
                             bool markTimers) {
    if (cells.empty() || shape.ElementCount() == 0) return {};
    std::vector<TIecValue> elements{cells.begin(), cells.end()};
    elements.resize(shape.ElementCount());

    const std::size_t rowLength = shape.UsedDims().back().count;
    std::vector<std::string> rows;
    for (std::size_t first = 0; first < elements.size(); first += rowLength) {
        rows.push_back(RowValuesToStr(std::span{elements}.subspan(first, rowLength), typeNo, markTimers));
    }
    return shape.dimCount == 1 ? rows.front() : InParentheses(rows);
}

}  // namespace velmora
