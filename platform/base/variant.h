// A value of any simple type, tagged with its Automation type number: what data sets hold and remote calls carry.
// Conversions never depend on the format settings, and throw EVariantError rather than give a wrong value.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/base/exception.h"

namespace velmora {

class EVariantError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    Int16 = 2,
    Int32 = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Error = 10,
    Boolean = 11,
    Int8 = 16,
    UInt8 = 17,
    UInt16 = 18,
    UInt32 = 19,
    Int64 = 20,
    UInt64 = 21,
    Int = 22,  // the machine's int, which travels apart from Int32 so that a peer gets back the type it gave
    UInt = 23,
    Array = 0x200C,  // of variants
    Bytes = 0x2011,
};

struct VarNull {
    bool operator==(const VarNull&) const = default;
};

struct VarCurrency {
    static constexpr std::int64_t kScale = 10000;
    std::int64_t scaled = 0;
    bool operator==(const VarCurrency&) const = default;
};

struct VarDate {
    double days = 0;  // since 1899-12-30
    bool operator==(const VarDate&) const = default;
};

struct VarInt {
    std::int32_t value = 0;
    bool operator==(const VarInt&) const = default;
};

struct VarUInt {
    std::uint32_t value = 0;
    bool operator==(const VarUInt&) const = default;
};

struct VarError {
    std::int32_t code = 0;
    bool operator==(const VarError&) const = default;
};

class Variant;
using VarBytes = std::vector<std::byte>;
using VarArray = std::vector<Variant>;

class Variant {
public:
    using Storage = std::variant<std::monostate, VarNull, std::int16_t, std::int32_t, float, double, VarCurrency,
                                 VarDate, std::string, VarError, bool, std::int8_t, std::uint8_t, std::uint16_t,
                                 std::uint32_t, std::int64_t, std::uint64_t, VarInt, VarUInt, VarArray, VarBytes>;

    Variant() = default;
    Variant(const char* text) : value_{std::string{text}} {}
    Variant(std::string_view text) : value_{std::string{text}} {}
    Variant(std::string text) : value_{std::move(text)} {}
    Variant(VarNull value) : value_{value} {}
    Variant(VarCurrency value) : value_{value} {}
    Variant(VarDate value) : value_{value} {}
    Variant(VarError value) : value_{value} {}
    Variant(VarInt value) : value_{value} {}
    Variant(VarUInt value) : value_{value} {}
    Variant(VarBytes bytes) : value_{std::move(bytes)} {}
    Variant(VarArray items) : value_{std::move(items)} {}
    template <class T>
    requires std::is_arithmetic_v<T> Variant(T number) : value_{number} {}

    static Variant Null() { return VarNull{}; }

    VarType Type() const;
    bool IsEmpty() const { return Is<std::monostate>(); }
    bool IsNull() const { return Is<VarNull>(); }
    bool HasValue() const { return !IsEmpty() && !IsNull(); }
    bool IsInteger() const;
    bool IsNumber() const;  // an integer, a real, a currency or a date

    // Access without conversion; `Value` is for std::visit.
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(value_);
    }
    template <class T>
    const T* GetIf() const {
        return std::get_if<T>(&value_);
    }
    const Storage& Value() const { return value_; }

    // Empty and null read as false, 0 and "". True reads as 1, a real is rounded half to even, a text is parsed
    // (with "." or "," as the decimal separator), and a date is written as "yyyy-mm-dd hh:nn:ss".
    bool AsBool() const;
    std::int32_t AsInt() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    std::string AsString() const;
    VarBytes AsBytes() const;  // of a byte array or a text
    const VarArray& AsArray() const;

    // The same value in another type; null stays null.
    Variant ConvertedTo(VarType type) const;

    // The same type and the same value. See CompareVariants for equality across types.
    bool operator==(const Variant& other) const;

private:
    Storage value_;
};

// Orders values of any types: no value first, two texts by Russian collation, two byte arrays by their bytes,
// all else as numbers with NaN last. Gives -1, 0 or 1.
int CompareVariants(const Variant& a, const Variant& b, bool ignoreCase = false);

}  // namespace velmora
