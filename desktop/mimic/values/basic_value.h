// The value of everything that a scheme reads, compares, shows, edits or sends: a type code and eight bytes.
// Conversions are the virtual machine's, so that a value converted on a scheme equals what a control program computes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/basic_type.h"
#include "desktop/common/runtime_names/type_conversion.h"

namespace velmora {

class TStringList;

// The bytes that a type does not use are zero, so two holders of one type compare and copy as eight bytes.
struct TBasicValue {
    std::array<std::uint8_t, 8> bytes{};

    static TBasicValue FromBool(bool value) { return Make(static_cast<std::uint8_t>(value ? 1 : 0)); }
    static TBasicValue FromInt32(std::int32_t value) { return Make(value); }
    static TBasicValue FromInt16(std::int16_t value) { return Make(value); }
    static TBasicValue FromFloat32(float value) { return Make(value); }
    static TBasicValue FromFloat64(double value) { return Make(value); }

    std::uint8_t AsByte() const { return bytes[0]; }
    std::int32_t AsInt32() const { return Read<std::int32_t>(); }
    std::uint32_t AsUInt32() const { return Read<std::uint32_t>(); }
    std::int16_t AsInt16() const { return Read<std::int16_t>(); }
    float AsFloat32() const { return Read<float>(); }
    double AsFloat64() const { return Read<double>(); }

    bool operator==(const TBasicValue&) const = default;

private:
    template <class T>
    static TBasicValue Make(T value) {
        TBasicValue holder;
        std::memcpy(holder.bytes.data(), &value, sizeof value);
        return holder;
    }
    template <class T>
    T Read() const {
        T value;
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }
};

// 1 January 2000, the default of DATE_AND_TIME.
inline constexpr double kDefaultDateTime = 36526.0;

bool IsBasicTypeSupported(int code);
// Each supported type's name with its code as the object, codes ascending.
void GetBasicTypeNames(TStringList& names);
// Throws for a code without a name; the Def form gives "?".
std::string BasicTypeToStr(int code);
std::string BasicTypeToStrDef(int code);
std::optional<TBasicType> IdentToBasicType(std::string_view text);
// As it is stored in records and texts.
inline TBasicType ToBasicType(int code) {
    return static_cast<TBasicType>(code);
}

TBasicValue GetBasicTypeDefault(TBasicType type);
inline TBasicValue MakeBoolBasicValue(bool value) {
    return TBasicValue::FromBool(value);
}
double BasicValueAsDouble(TBasicType type, const TBasicValue& value);

// -1, 0 or 1; an unsupported type throws.
int CompareBasicValues(TBasicType type, const TBasicValue& a, const TBasicValue& b);
int CompareBasicValueTexts(TBasicType typeA, const TBasicValue& a, TBasicType typeB, const TBasicValue& b);

// Nothing when the pair does not convert.
std::optional<TBasicValue> ConvertBasicValue(TBasicType from, const TBasicValue& value, TBasicType to);
// The target's default when the pair does not convert.
TBasicValue ConvertBasicValueDef(TBasicType from, TBasicType to, const TBasicValue& value);
std::optional<TBasicValue> ConvertLRealToBasicValue(TBasicType to, double value);
std::optional<bool> BasicValueToBool(TBasicType from, const TBasicValue& value);
std::optional<std::int32_t> BasicValueToDint(TBasicType from, const TBasicValue& value);
std::optional<double> BasicValueToFloat(TBasicType from, const TBasicValue& value);
std::optional<std::int16_t> BasicValueToInt(TBasicType from, const TBasicValue& value);
std::optional<float> BasicValueToReal(TBasicType from, const TBasicValue& value);
std::optional<double> BasicValueToTime(TBasicType from, const TBasicValue& value);
std::optional<double> BasicValueToDateTime(TBasicType from, const TBasicValue& value);

// The text a user typed. A text that is not of the type throws EConvertError; an unknown type answers nothing.
std::optional<TBasicValue> StrToBasicValue(TBasicType type, std::string_view text);
struct TBasicParse {
    std::optional<TBasicValue> value;
    std::string message;  // why it failed, when it threw
};
TBasicParse TryStrToBasicValue(TBasicType type, std::string_view text);

// What a user sees: "?" for what has no text.
std::string BasicValueToStr(TBasicType type, const TBasicValue& value);
std::optional<std::string> BasicValueToStrChecked(TBasicType type, const TBasicValue& value);

enum class TIntegerRadix { Decimal = 0, Binary = 1, Hexadecimal = 2, Octal = 3 };
std::string FormatBasicValueRadix(TBasicType type, const TBasicValue& value, TIntegerRadix radix);
// Through the user's display format of a value element.
std::string FormatBasicValue(TBasicType type, const TBasicValue& value, std::string_view format);

// A constant in stored text must read back the same under any decimal separator: reals with ".", DATE_AND_TIME as
// dd.mm.yyyy hh:nn:ss, a TIME that has milliseconds in units (1S500MS). Reading also takes what users type.
std::string BasicValueToStoredText(TBasicType type, const TBasicValue& value);
std::optional<TBasicValue> StoredTextToBasicValue(TBasicType type, std::string_view text);

int BasicTypeCompatibility(TBasicType basic, int iecType);
int BasicTypeToIecType(TBasicType type);

}  // namespace velmora
