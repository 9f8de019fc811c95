#include "platform/base/variant.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "platform/base/collation.h"
#include "platform/base/date_time.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct TypeEntry {
    VarType type;
    std::string_view name;
};

// In the order of Variant::Storage.
constexpr std::array<TypeEntry, std::variant_size_v<Variant::Storage>> kTypes{{
    {VarType::Empty, "Empty"},       {VarType::Null, "Null"},       {VarType::Int16, "Int16"},
    {VarType::Int32, "Int32"},       {VarType::Single, "Single"},   {VarType::Double, "Double"},
    {VarType::Currency, "Currency"}, {VarType::Date, "Date"},       {VarType::String, "String"},
    {VarType::Error, "Error"},       {VarType::Boolean, "Boolean"}, {VarType::Int8, "Int8"},
    {VarType::UInt8, "UInt8"},       {VarType::UInt16, "UInt16"},   {VarType::UInt32, "UInt32"},
    {VarType::Int64, "Int64"},       {VarType::UInt64, "UInt64"},   {VarType::Int, "Int"},
    {VarType::UInt, "UInt"},         {VarType::Array, "Array"},     {VarType::Bytes, "Bytes"},
}};

constexpr int kSingleDigits = 7;

// Holds every 64-bit integer and every double exactly, so one path serves all numeric conversions.
using Number = long double;
static_assert(std::numeric_limits<Number>::digits >= 64);

std::string_view TypeName(VarType type) {
    const auto entry = std::ranges::find(kTypes, type, &TypeEntry::type);
    return entry == kTypes.end() ? "Unknown" : entry->name;
}

[[noreturn]] void ThrowMismatch(const Variant& value, VarType target) {
    throw EVariantError{
        Format("Could not convert variant of type (%s) into type (%s)", TypeName(value.Type()), TypeName(target))};
}

[[noreturn]] void ThrowOverflow(const Variant& value, VarType target) {
    throw EVariantError{Format("Overflow while converting variant of type (%s) into type (%s)", TypeName(value.Type()),
                               TypeName(target))};
}

std::optional<Number> ParseNumber(std::string text) {
    if (const auto integer = TryStrToInt64(text)) return *integer;
    std::ranges::replace(text, ',', '.');
    if (const auto real = TryStrToFloat(text, InvariantFormatSettings())) return *real;
    return std::nullopt;
}

Number ToNumber(const Variant& value, VarType target) {
    if (!value.HasValue()) return 0;
    const auto number = std::visit(
        []<class T>(const T& held) -> std::optional<Number> {
            if constexpr (std::is_arithmetic_v<T>) return static_cast<Number>(held);
            if constexpr (std::is_same_v<T, VarDate>) return held.days;
            if constexpr (std::is_same_v<T, VarError>) return held.code;
            if constexpr (std::is_same_v<T, VarInt> || std::is_same_v<T, VarUInt>) return held.value;
            if constexpr (std::is_same_v<T, VarCurrency>) return static_cast<Number>(held.scaled) / T::kScale;
            if constexpr (std::is_same_v<T, std::string>) return ParseNumber(held);
            return std::nullopt;
        },
        value.Value());
    if (!number) ThrowMismatch(value, target);
    return *number;
}

template <class T>
T ToInteger(const Variant& value, VarType target, Number scale = 1) {
    if (const T* same = value.GetIf<T>(); same != nullptr && scale == 1) return *same;
    const Number rounded = std::nearbyint(ToNumber(value, target) * scale);
    const bool fits = rounded >= std::numeric_limits<T>::min() && rounded <= std::numeric_limits<T>::max();
    if (!fits) ThrowOverflow(value, target);
    return static_cast<T>(rounded);
}

float ToSingle(const Variant& value) {
    const Number number = ToNumber(value, VarType::Single);
    if (std::isfinite(number) && std::abs(number) > std::numeric_limits<float>::max()) {
        ThrowOverflow(value, VarType::Single);
    }
    return static_cast<float>(number);
}

template <class T>
int Sign(const T& a, const T& b) {
    return static_cast<int>(b < a) - static_cast<int>(a < b);
}

}  // namespace

VarType Variant::Type() const {
    return kTypes[value_.index()].type;
}

bool Variant::IsInteger() const {
    return std::visit(
        []<class T>(const T&) {
            return (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_same_v<T, VarInt> ||
                   std::is_same_v<T, VarUInt>;
        },
        value_);
}

bool Variant::IsNumber() const {
    return IsInteger() || Is<float>() || Is<double>() || Is<VarCurrency>() || Is<VarDate>();
}

bool Variant::AsBool() const {
    if (const auto* text = GetIf<std::string>()) {
        if (EqualsNoCase(*text, "True")) return true;
        if (EqualsNoCase(*text, "False")) return false;
    }
    return ToNumber(*this, VarType::Boolean) != 0;
}

std::int32_t Variant::AsInt() const {
    return ToInteger<std::int32_t>(*this, VarType::Int32);
}

std::int64_t Variant::AsInt64() const {
    return ToInteger<std::int64_t>(*this, VarType::Int64);
}

double Variant::AsDouble() const {
    if (const auto* real = GetIf<double>()) return *real;
    return static_cast<double>(ToNumber(*this, VarType::Double));
}

std::string Variant::AsString() const {
    const TFormatSettings& settings = InvariantFormatSettings();
    switch (Type()) {
        case VarType::Empty:
        case VarType::Null: return {};
        case VarType::String: return *GetIf<std::string>();
        case VarType::Boolean: return AsBool() ? "True" : "False";
        case VarType::Single: return FloatToGeneral(AsDouble(), kSingleDigits, settings);
        case VarType::Double:
        case VarType::Currency: return FloatToStr(AsDouble(), settings);
        case VarType::Date: return FormatDateTime("yyyy-mm-dd hh:nn:ss", AsDouble(), settings);
        case VarType::UInt64: return std::to_string(*GetIf<std::uint64_t>());
        case VarType::Bytes: {
            const VarBytes& bytes = *GetIf<VarBytes>();
            return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
        }
        case VarType::Array: ThrowMismatch(*this, VarType::String);
        default: return std::to_string(AsInt64());
    }
}

VarBytes Variant::AsBytes() const {
    if (!HasValue()) return {};
    if (const auto* bytes = GetIf<VarBytes>()) return *bytes;
    const auto* text = GetIf<std::string>();
    if (text == nullptr) ThrowMismatch(*this, VarType::Bytes);
    const auto bytes = std::as_bytes(std::span{*text});
    return {bytes.begin(), bytes.end()};
}

const VarArray& Variant::AsArray() const {
    if (!Is<VarArray>()) ThrowMismatch(*this, VarType::Array);
    return *GetIf<VarArray>();
}

Variant Variant::ConvertedTo(VarType type) const {
    if (IsNull() || type == Type()) return *this;
    switch (type) {
        case VarType::Empty: return {};
        case VarType::Null: return Null();
        case VarType::Int8: return ToInteger<std::int8_t>(*this, type);
        case VarType::Int16: return ToInteger<std::int16_t>(*this, type);
        case VarType::Int32: return ToInteger<std::int32_t>(*this, type);
        case VarType::Int64: return ToInteger<std::int64_t>(*this, type);
        case VarType::UInt8: return ToInteger<std::uint8_t>(*this, type);
        case VarType::UInt16: return ToInteger<std::uint16_t>(*this, type);
        case VarType::UInt32: return ToInteger<std::uint32_t>(*this, type);
        case VarType::UInt64: return ToInteger<std::uint64_t>(*this, type);
        case VarType::Int: return VarInt{ToInteger<std::int32_t>(*this, type)};
        case VarType::UInt: return VarUInt{ToInteger<std::uint32_t>(*this, type)};
        case VarType::Single: return ToSingle(*this);
        case VarType::Double: return AsDouble();
        case VarType::Currency: return VarCurrency{ToInteger<std::int64_t>(*this, type, VarCurrency::kScale)};
        case VarType::Date: return VarDate{AsDouble()};
        case VarType::String: return AsString();
        case VarType::Error: return VarError{AsInt()};
        case VarType::Boolean: return AsBool();
        case VarType::Bytes: return AsBytes();
        case VarType::Array: break;
    }
    ThrowMismatch(*this, type);
}

bool Variant::operator==(const Variant& other) const {
    return value_ == other.value_;
}

int CompareVariants(const Variant& a, const Variant& b, bool ignoreCase) {
    if (!a.HasValue() || !b.HasValue()) return Sign(a.HasValue(), b.HasValue());
    if (a.Is<std::string>() && b.Is<std::string>()) {
        const auto compare = ignoreCase ? CompareText : CompareStr;
        return compare(*a.GetIf<std::string>(), *b.GetIf<std::string>());
    }
    if (a.Is<VarBytes>() && b.Is<VarBytes>()) return Sign(*a.GetIf<VarBytes>(), *b.GetIf<VarBytes>());

    const Number x = ToNumber(a, VarType::Double);
    const Number y = ToNumber(b, VarType::Double);
    if (std::isnan(x) || std::isnan(y)) return Sign(std::isnan(x), std::isnan(y));
    return Sign(x, y);
}

}  // namespace velmora
