// How C++ types map to property types and values. Only class_builder.h needs it.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "platform/base/string_list.h"
#include "platform/components/property.h"

namespace velmora {

class TCollection;

namespace property_types {

template <class T>
concept Bits = requires(T set) {
    T::FromBits(set.Bits());
};

template <class T>
concept Text = std::convertible_to<const T&, std::string_view> && !std::same_as<T, std::nullptr_t>;

// A raw pointer, a Ref or a smart pointer.
template <class T>
concept Pointer = !Text<T> && requires(const T& pointer) {
    *pointer;
};

template <Pointer P>
using Pointee = std::remove_cvref_t<decltype(*std::declval<P>())>;

template <class T, TypeKind Kind>
const TypeInfo& ClassType() {
    static const TypeInfo type{.name = "Class", .kind = Kind, .objectClass = &T::StaticClass};
    return type;
}

template <class T>
const TypeInfo& InPlaceType() {
    if constexpr (Pointer<T>) {
        return InPlaceType<Pointee<T>>();
    } else if constexpr (std::derived_from<T, TStringList>) {
        return DescribeType(TypeTag<TStringList>{});
    } else {
        return ClassType < T, std::is_convertible_v<T*, TCollection*> ? TypeKind::Collection : TypeKind::Object > ();
    }
}

template <class T>
const TypeInfo& ValueType() {
    if constexpr (Text<T>) {
        return DescribeType(TypeTag<std::string>{});
    } else if constexpr (Pointer<T>) {
        return ClassType<Pointee<T>, TypeKind::Reference>();
    } else {
        return DescribeType(TypeTag<T>{});
    }
}

template <class T>
PropertyValue ToValue(const T& value) {
    if constexpr (Text<T>) {
        return std::string{std::string_view{value}};
    } else if constexpr (Pointer<T>) {
        return value ? ToValue(*value) : PropertyValue{static_cast<TObject*>(nullptr)};
    } else if constexpr (std::derived_from<T, TObject>) {
        return static_cast<TObject*>(const_cast<T*>(&value));
    } else if constexpr (Bits<T>) {
        return static_cast<std::int64_t>(value.Bits());
    } else if constexpr (std::floating_point<T>) {
        return static_cast<double>(value);
    } else {
        return static_cast<std::int64_t>(value);
    }
}

// From 32 bits on either sign is taken as a bit pattern, since "$FF00000F" is a colour and -1 a full mask.
template <std::integral T>
T ToInteger(std::int64_t ordinal) {
    if constexpr (std::same_as<T, bool>) {
        return ordinal != 0;
    } else {
        const bool asBits = sizeof(T) == sizeof(std::int32_t) &&
                            (std::in_range<std::int32_t>(ordinal) || std::in_range<std::uint32_t>(ordinal));
        if (!asBits && static_cast<std::int64_t>(static_cast<T>(ordinal)) != ordinal) throw EPropertyError{};
        return static_cast<T>(ordinal);
    }
}

template <class T>
T* ToObject(const PropertyValue& value) {
    TObject* const object = ValueAs<TObject*>(value);
    auto* const typed = dynamic_cast<T*>(object);
    if (object != nullptr && typed == nullptr) throw EPropertyError{};
    return typed;
}

template <class T>
decltype(auto) FromValue(const PropertyValue& value) {
    if constexpr (Text<T>) {
        return ValueAs<std::string>(value);
    } else if constexpr (Pointer<T>) {
        return ToObject<Pointee<T>>(value);
    } else if constexpr (std::derived_from<T, TObject>) {
        T* const object = ToObject<T>(value);
        if (object == nullptr) throw EPropertyError{};
        return *object;
    } else if constexpr (Bits<T>) {
        return T::FromBits(static_cast<std::uint64_t>(ValueAs<std::int64_t>(value)));
    } else if constexpr (std::floating_point<T>) {
        return static_cast<T>(ValueAs<double>(value));
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(ToInteger<std::underlying_type_t<T>>(ValueAs<std::int64_t>(value)));
    } else {
        return ToInteger<T>(ValueAs<std::int64_t>(value));
    }
}

}  // namespace property_types
}  // namespace velmora
