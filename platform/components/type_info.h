// What the reader, the writer and the inspector know about the type of a published property.
// There is one TypeInfo for each type, so types are compared by address.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/enum_set.h"
#include "platform/base/ident_map.h"

namespace velmora {

class ClassInfo;

enum class TypeKind {
    Integer,
    Boolean,
    Enumeration,
    Set,
    Float,
    String,
    StringList,
    Object,  // a sub-object or sub-component, stored in place
    Collection,
    Reference,  // to a component, stored by name
};

enum class FloatForm { Double, Single, DateTime };

struct TypeInfo {
    std::string_view name;
    TypeKind kind;
    // An unsigned 64-bit integer travels as its bit pattern, and so does its `max`.
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::vector<TIdentMapEntry> names{};  // an enumeration's values, a set's members, an integer's identifiers
    FloatForm floatForm = FloatForm::Double;
    const ClassInfo& (*objectClass)() = nullptr;  // of an object, a collection or a reference

    bool IsOrdinal() const;
    bool HoldsObject() const { return kind == TypeKind::StringList || objectClass != nullptr; }
    bool IsUnsigned64() const { return min > max; }
};

// A subrange, or an integer some of whose values are written by name. Give it to a property with `.Type(kPercent)`.
TypeInfo IntegerType(std::string_view name, std::int64_t min, std::int64_t max, TIdentMap names = {});
// `enumerators` is a C++ enumerator list with literal values, "a, b = 4, c", and must outlive the type.
TypeInfo EnumerationType(std::string_view name, std::string_view enumerators);
TypeInfo SetType(const TypeInfo& member);

// A C++ type is given its TypeInfo by an overload of DescribeType, found by argument-dependent look-up.
template <class T>
struct TypeTag {};

// Gives an existing enumeration the names under which its values are stored.
#define VELMORA_ENUM_NAMES(Name, ...)                                      \
    inline const TypeInfo& DescribeType(TypeTag<Name>) {                   \
        static const TypeInfo type = EnumerationType(#Name, #__VA_ARGS__); \
        return type;                                                       \
    }                                                                      \
    static_assert(std::is_enum_v<Name>)

// Declare an `enum class` that can be published, of one byte or of the given type: VELMORA_ENUM(TAlign, alNone, alTop);
#define VELMORA_ENUM(Name, ...) VELMORA_SIZED_ENUM(Name, std::uint8_t, __VA_ARGS__)
#define VELMORA_SIZED_ENUM(Name, Underlying, ...) \
    enum class Name : Underlying { __VA_ARGS__ }; \
    VELMORA_ENUM_NAMES(Name, __VA_ARGS__)

const TypeInfo& DescribeType(TypeTag<bool>);
const TypeInfo& DescribeType(TypeTag<double>);
const TypeInfo& DescribeType(TypeTag<float>);
const TypeInfo& DescribeType(TypeTag<std::string>);
const TypeInfo& DescribeType(TypeTag<TStringList>);
// For a `double` that is a date-time: `.Type(DateTimeType())`.
const TypeInfo& DateTimeType();

template <std::integral T>
const TypeInfo& DescribeType(TypeTag<T>) {
    using Limits = std::numeric_limits<T>;
    static const TypeInfo type = IntegerType("Integer", Limits::min(), static_cast<std::int64_t>(Limits::max()));
    return type;
}

template <class Enum>
const TypeInfo& DescribeType(TypeTag<EnumSet<Enum>>) {
    static const TypeInfo type = SetType(DescribeType(TypeTag<Enum>{}));
    return type;
}

}  // namespace velmora
