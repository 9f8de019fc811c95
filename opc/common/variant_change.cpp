#include "opc/common/variant_change.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "opc/interfaces/types.h"
#include "platform/base/format_settings.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// Holds every 64-bit integer and every double exactly.
using Number = long double;

constexpr std::int16_t kVariantTrue = -1;

struct TypeName {
    std::uint16_t type;
    std::string_view name;
};

const auto kTypeNames = std::to_array<TypeName>({
    {0, "VT_DEFAULT"},
    {1, "VT_NULL"},
    {2, "VT_I2"},
    {3, "VT_I4"},
    {4, "VT_R4"},
    {5, "VT_R8"},
    {6, "VT_CY"},
    {7, "VT_DATE"},
    {8, "VT_BSTR"},
    {9, "VT_DISPATCH"},
    {10, "VT_ERROR"},
    {11, "VT_BOOL"},
    {12, "VT_VARIANT"},
    {13, "VT_UNKNOWN"},
    {14, "VT_DECIMAL"},
    {16, "VT_I1"},
    {17, "VT_UI1"},
    {18, "VT_UI2"},
    {19, "VT_UI4"},
    {20, "VT_I8"},
    {21, "VT_UI8"},
    {22, "VT_INT"},
    {23, "VT_UINT"},
    {24, "VT_VOID"},
    {25, "VT_HRESULT"},
    {26, "VT_PTR"},
    {27, "VT_SAFEARRAY"},
    {28, "VT_CARRAY"},
    {29, "VT_USERDEFINED"},
    {30, "VT_LPSTR"},
    {31, "VT_LPWSTR"},
    {64, "VT_FILETIME"},
    {65, "VT_BLOB"},
    {66, "VT_STREAM"},
    {67, "VT_STORAGE"},
    {68, "VT_STREAMED_OBJECT"},
    {69, "VT_STORED_OBJECT"},
    {70, "VT_BLOB_OBJECT"},
    {71, "VT_CF"},
    {72, "VT_CLSID"},
    {4096, "VT_VECTOR"},
    {8192, "VT_ARRAY"},
    {16384, "VT_BYREF"},
});

struct Range {
    Number low;
    Number high;
};

template <class T>
constexpr Range RangeOf() {
    return {static_cast<Number>(std::numeric_limits<T>::min()), static_cast<Number>(std::numeric_limits<T>::max())};
}

// The numeric value of a source, or nothing for a type that has none.
std::optional<Number> NumberOf(const Variant& source, HRESULT& failure) {
    failure = DISP_E_TYPEMISMATCH;
    return std::visit(
        [&]<class T>(const T& held) -> std::optional<Number> {
            if constexpr (std::is_same_v<T, bool>) return held ? kVariantTrue : 0;
            if constexpr (std::is_arithmetic_v<T>) return static_cast<Number>(held);
            if constexpr (std::is_same_v<T, std::monostate>) return 0;
            if constexpr (std::is_same_v<T, VarInt> || std::is_same_v<T, VarUInt>) return held.value;
            if constexpr (std::is_same_v<T, VarDate>) return held.days;
            if constexpr (std::is_same_v<T, VarCurrency>) return static_cast<Number>(held.scaled) / T::kScale;
            if constexpr (std::is_same_v<T, VarError>) return held.code;
            if constexpr (std::is_same_v<T, std::string>) {
                const std::string text{Trim(held)};
                if (EqualsNoCase(text, "True")) return kVariantTrue;
                if (EqualsNoCase(text, "False")) return 0;
                if (const auto integer = TryStrToInt64(text)) return *integer;
                if (const auto real = TryStrToFloat(text, FormatSettings())) return *real;
                return std::nullopt;
            }
            return std::nullopt;
        },
        source.Value());
}

template <class T>
HRESULT ToInteger(Number number, Variant& result, auto wrap) {
    if (std::isnan(number)) return DISP_E_OVERFLOW;
    const Number rounded = std::nearbyint(number);  // the default rounding is half to even
    constexpr Range range = RangeOf<T>();
    if (rounded < range.low || rounded > range.high) return DISP_E_OVERFLOW;
    result = wrap(static_cast<T>(rounded));
    return S_OK;
}

template <class T>
HRESULT ToInteger(Number number, Variant& result) {
    return ToInteger<T>(number, result, [](T value) { return Variant{value}; });
}

std::string NumberText(const Variant& source) {
    const TFormatSettings& settings = FormatSettings();
    if (const auto* real = source.GetIf<double>()) return FloatToStr(*real, settings);
    if (const auto* single = source.GetIf<float>()) return FloatToGeneral(*single, 7, settings);
    if (const auto* flag = source.GetIf<bool>()) return *flag ? "True" : "False";
    return source.AsString();
}

}  // namespace

bool IsConvertibleType(std::uint16_t type) {
    switch (type) {
        case VT_EMPTY:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_BSTR:
        case VT_ERROR:
        case VT_BOOL:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT: return true;
        default: return false;
    }
}

HRESULT VariantChangeType(const Variant& source, std::uint16_t type, Variant& result) {
    if (!IsConvertibleType(type)) return DISP_E_BADVARTYPE;
    if (VarTypeOf(source) == type) {
        result = source;
        return S_OK;
    }
    if (type == VT_EMPTY) {
        result = Variant{};
        return S_OK;
    }
    if (source.IsNull() || source.Is<VarArray>() || source.Is<VarBytes>()) return DISP_E_TYPEMISMATCH;
    if (type == VT_BSTR) {
        result = NumberText(source);
        return S_OK;
    }
    HRESULT failure = S_OK;
    const std::optional<Number> number = NumberOf(source, failure);
    if (!number) return failure;
    switch (type) {
        case VT_I1: return ToInteger<std::int8_t>(*number, result);
        case VT_UI1: return ToInteger<std::uint8_t>(*number, result);
        case VT_I2: return ToInteger<std::int16_t>(*number, result);
        case VT_UI2: return ToInteger<std::uint16_t>(*number, result);
        case VT_I4: return ToInteger<std::int32_t>(*number, result);
        case VT_UI4: return ToInteger<std::uint32_t>(*number, result);
        case VT_I8: return ToInteger<std::int64_t>(*number, result);
        case VT_UI8: return ToInteger<std::uint64_t>(*number, result);
        case VT_INT: return ToInteger<std::int32_t>(*number, result, [](std::int32_t value) { return VarInt{value}; });
        case VT_UINT:
            return ToInteger<std::uint32_t>(*number, result, [](std::uint32_t value) { return VarUInt{value}; });
        case VT_ERROR:
            return ToInteger<std::int32_t>(*number, result, [](std::int32_t value) { return VarError{value}; });
        case VT_CY:
            return ToInteger<std::int64_t>(*number * VarCurrency::kScale, result,
                                           [](std::int64_t scaled) { return VarCurrency{scaled}; });
        case VT_R4:
            if (std::isfinite(*number) && std::fabs(*number) > std::numeric_limits<float>::max())
                return DISP_E_OVERFLOW;
            result = static_cast<float>(*number);
            return S_OK;
        case VT_R8: result = static_cast<double>(*number); return S_OK;
        case VT_DATE: result = VarDate{static_cast<double>(*number)}; return S_OK;
        case VT_BOOL: result = *number != 0; return S_OK;
        default: return DISP_E_TYPEMISMATCH;
    }
}

std::string VarTypeName(std::uint16_t type) {
    const auto found = std::ranges::find(kTypeNames, type, &TypeName::type);
    return found == kTypeNames.end() ? std::to_string(type) : std::string{found->name};
}

}  // namespace velmora
