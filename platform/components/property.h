// One published property: its type, its accessors and the rules for storing it. Storage, undo and the inspector all
// go through it. The instance given to a member must be of the class that has the property.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/components/persistent.h"
#include "platform/components/type_info.h"

namespace velmora {

// A value that a property cannot take, or an access of the wrong kind.
class EPropertyError : public EConvertError {
public:
    explicit EPropertyError(const std::string& message = "Invalid property value") : EConvertError{message} {}
};

// An ordinal (a set as its bits), a real, a text or an object, by the kind of the property's type.
using PropertyValue = std::variant<std::int64_t, double, std::string, TObject*>;

class PropertyInfo {
public:
    using Getter = std::function<PropertyValue(const TPersistent&)>;
    using Setter = std::function<void(TPersistent&, const PropertyValue&)>;
    using StoredTest = std::function<bool(const TPersistent&)>;

    PropertyInfo(std::string_view name, const ClassInfo& declaringClass, const TypeInfo& type, Getter get, Setter set);

    std::string_view Name() const { return name_; }
    const TypeInfo& Type() const { return *type_; }
    TypeKind Kind() const { return type_->kind; }
    const ClassInfo& DeclaringClass() const { return *declaringClass_; }
    bool HasSetter() const { return static_cast<bool>(set_); }
    // A string list, a sub-object or a collection: read and written where it is, whatever its setter does.
    bool IsStoredInPlace() const { return type_->HoldsObject() && Kind() != TypeKind::Reference; }

    // An access of the wrong kind, and a write without a setter, throw EPropertyError. A setter may throw, clamp or
    // change other properties. An object stored in place that has no setter is written by its Assign.
    PropertyValue GetValue(const TPersistent& instance) const { return get_(instance); }
    void SetValue(TPersistent& instance, const PropertyValue& value) const;
    std::int64_t GetOrdinal(const TPersistent& instance) const;
    double GetFloat(const TPersistent& instance) const;
    TObject* GetObject(const TPersistent& instance) const;
    void SetOrdinal(TPersistent& instance, std::int64_t value) const { SetValue(instance, value); }
    void SetFloat(TPersistent& instance, double value) const { SetValue(instance, value); }
    void SetObject(TPersistent& instance, TObject* value) const { SetValue(instance, value); }

    // A string as it is, a string list's lines, a real by the format settings, an ordinal by its name or number, a
    // set as "[a,b]". A reference reads as its target's name and another object as ""; neither is set from text.
    std::string GetText(const TPersistent& instance) const;
    void SetText(TPersistent& instance, std::string_view text) const;

    // False for a property that no instance ever stores.
    bool IsStorable() const { return !neverStored_ && (HasSetter() || IsStoredInPlace()); }
    bool IsStored(const TPersistent& instance) const { return IsStorable() && (!storedIf_ || storedIf_(instance)); }
    bool HasStoredTest() const { return static_cast<bool>(storedIf_); }

    // The declared or computed default, else "", 0.0 or null; an ordinal has none unless it is given one.
    std::optional<PropertyValue> DefaultValue(const TPersistent& instance) const;
    // A string list is at its default when empty, a sub-object when all that it stores is, a collection never.
    bool IsDefault(const TPersistent& instance) const;

private:
    template <class T>
    friend class PropertyBuilder;

    void AssignInPlace(TPersistent& instance, TObject* source) const;

    std::string_view name_;
    const ClassInfo* declaringClass_;
    const TypeInfo* type_;
    Getter get_;
    Setter set_;
    std::optional<PropertyValue> default_;
    Getter computedDefault_;
    StoredTest storedIf_;
    bool neverStored_ = false;
};

// The content of a value that must be of the given kind; throws EPropertyError.
template <class T>
const T& ValueAs(const PropertyValue& value) {
    const T* content = std::get_if<T>(&value);
    if (content == nullptr) throw EPropertyError{"Invalid property type"};
    return *content;
}

// One ordinal, or one member of a set, by its name if it has one and else as a number.
std::string OrdinalToText(const TypeInfo& type, std::int64_t value);
std::int64_t TextToOrdinal(const TypeInfo& type, std::string_view text);
// The members of a set, lowest first, and back.
std::vector<std::string> SetToNames(const TypeInfo& type, std::int64_t bits);
std::int64_t NamesToSet(const TypeInfo& type, const std::vector<std::string>& names);

}  // namespace velmora
