// Writing a class's descriptor, in its source file:
//
//     VELMORA_DESCRIBE(TGauge) {
//         c.Property("Spacing", &TGauge::Spacing, &TGauge::SetSpacing).Default(4);
//         c.Field("Hint", &TGauge::hint_);
//         c.Redeclare("Width").Stored(false);
//         c.Object("Font", &TGauge::Font).StoredIf(&TGauge::HasOwnFont);
//     }
//
// An accessor is a member function, a data member or a lambda that takes the object. Names must be literals.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/components/class_info.h"
#include "platform/components/property_types.h"

namespace velmora {

#define VELMORA_DESCRIBE(Self)                                          \
    const ClassInfo& Self::StaticClass() {                              \
        static const ClassInfo info = ClassBuilder<Self>::Build(#Self); \
        return info;                                                    \
    }                                                                   \
    void Self::Describe([[maybe_unused]] ClassBuilder<Self>& c)

// The clauses of one property of class T. Use them at once: the next declaration ends the builder's life.
template <class T>
class PropertyBuilder {
public:
    explicit PropertyBuilder(PropertyInfo& property) : property_{property} {}

    // A default only keeps the value out of the stored text; it is the constructor that sets it.
    template <class Value>
    PropertyBuilder Default(const Value& value) {
        NoDefault();
        PropertyValue converted = property_types::ToValue(value);
        if constexpr (std::is_integral_v<Value>) {
            if (property_.Kind() == TypeKind::Float) converted = static_cast<double>(value);
        }
        property_.default_ = std::move(converted);
        return *this;
    }

    // "Stored when it differs from that". Unlike StoredIf, it yields to an ancestor and to storing everything.
    template <class Get>
    PropertyBuilder DefaultFrom(Get get) {
        property_.computedDefault_ = MakeGetter(get);
        return *this;
    }

    // Always written, also as "", 0.0 or nil.
    PropertyBuilder NoDefault() {
        property_.default_.reset();
        property_.computedDefault_ = nullptr;
        return *this;
    }

    PropertyBuilder Stored(bool stored) {
        property_.neverStored_ = !stored;
        property_.storedIf_ = nullptr;
        return *this;
    }

    template <class Test>
    PropertyBuilder StoredIf(Test test) {
        Stored(true);
        property_.storedIf_ = [test](const TPersistent& instance) -> bool { return std::invoke(test, Self(instance)); };
        return *this;
    }

    // A subrange, a named integer or a date-time in place of the accessor's plain type. It must live for ever.
    PropertyBuilder Type(const TypeInfo& type) {
        property_.type_ = &type;
        return *this;
    }

    template <class Get>
    static PropertyInfo::Getter MakeGetter(Get get) {
        return [get](const TPersistent& instance) { return property_types::ToValue(std::invoke(get, Self(instance))); };
    }

private:
    // The getter of a sub-object is rarely const, and may make the object when it is first asked for.
    static T& Self(const TPersistent& instance) { return const_cast<T&>(static_cast<const T&>(instance)); }

    PropertyInfo& property_;
};

// Declaring a name that a base class has replaces that property in its place in the order.
template <class T>
class ClassBuilder {
    template <class Get>
    using ValueOf = std::remove_cvref_t<std::invoke_result_t<Get, T&>>;

public:
    // A number, Boolean, enumeration, EnumSet or text, or (a pointer or Ref) a reference to a component.
    // Without a setter it is read-only and not stored.
    template <class Get, class Set = std::nullptr_t>
    PropertyBuilder<T> Property(std::string_view name, Get get, Set set = nullptr) {
        return Publish(name, property_types::ValueType<ValueOf<Get>>(), get, MakeSetter<ValueOf<Get>>(set));
    }

    // The same for a data member whose change needs no action.
    template <class Value, class Holder>
    PropertyBuilder<T> Field(std::string_view name, Value Holder::*member) {
        return Property(name, member, [member](T& self, const auto& value) { self.*member = value; });
    }

    // A sub-object, sub-component, collection or string list, given by reference or pointer; a setter takes the
    // same form. It is stored in place, under dotted names.
    template <class Get, class Set = std::nullptr_t>
    PropertyBuilder<T> Object(std::string_view name, Get get, Set set = nullptr) {
        return Publish(name, property_types::InPlaceType<ValueOf<Get>>(), get, MakeSetter<ValueOf<Get>>(set));
    }

    // Changes the clauses of an inherited property.
    PropertyBuilder<T> Redeclare(std::string_view name) { return PropertyBuilder<T>{info_.Published(name)}; }

    // Objects of this class are written under the name of a base class.
    template <class Base>
    requires std::derived_from<T, Base>
    void StoredAs() { info_.storedName_ = Base::StaticClass().StoredName(); }

    static ClassInfo Build(std::string_view name) {
        return ClassInfo{name, &T::Inherited::StaticClass(), MakeFactory(), [](ClassInfo& info) {
                             ClassBuilder builder{info};
                             T::Describe(builder);
                         }};
    }

private:
    explicit ClassBuilder(ClassInfo& info) : info_{info} {}

    static ClassInfo::Factory MakeFactory() {
        if constexpr (std::is_default_constructible_v<T>) {
            return []() -> std::unique_ptr<TPersistent> { return std::make_unique<T>(); };
        } else {
            return nullptr;
        }
    }

    template <class Value, class Set>
    static PropertyInfo::Setter MakeSetter(Set set) {
        if constexpr (std::is_null_pointer_v<Set>) {
            return nullptr;
        } else {
            return [set](TPersistent& instance, const PropertyValue& value) {
                std::invoke(set, static_cast<T&>(instance), property_types::FromValue<Value>(value));
            };
        }
    }

    template <class Get>
    PropertyBuilder<T> Publish(std::string_view name, const TypeInfo& type, Get get, PropertyInfo::Setter set) {
        return PropertyBuilder<T>{
            info_.Publish({name, info_, type, PropertyBuilder<T>::MakeGetter(get), std::move(set)})};
    }

    ClassInfo& info_;
};

}  // namespace velmora
