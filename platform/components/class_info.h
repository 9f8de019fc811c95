// The descriptor of a persistent class, and the registry in which the reader finds classes by name.
// Descriptors are built at first use and never change. Classes are registered at start-up, before any text is read.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/collation.h"
#include "platform/components/property.h"

namespace velmora {

class TComponent;

class EClassNotFound : public Exception {
public:
    explicit EClassNotFound(std::string_view name) : Exception{"Class " + std::string{name} + " not found"} {}
};

// Where a property was found last. A text names an object's properties in their stored order, so the next one is
// looked for there and just after it before the index is asked; the answer is the index's either way.
struct PropertyHint {
    const ClassInfo* owner = nullptr;
    std::size_t index = 0;
};

class ClassInfo {
public:
    using Factory = std::unique_ptr<TPersistent> (*)();
    using Description = void (*)(ClassInfo&);

    ClassInfo(std::string_view name, const ClassInfo* parent, Factory factory, Description describe = nullptr);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    std::string_view Name() const { return name_; }
    std::string_view StoredName() const { return storedName_; }
    const ClassInfo* Parent() const { return parent_; }
    bool InheritsFrom(const ClassInfo& base) const;

    // In stored order, those of the base classes first.
    std::span<const PropertyInfo> Properties() const { return properties_; }
    const PropertyInfo* FindProperty(std::string_view name) const;
    const PropertyInfo* FindProperty(std::string_view name, PropertyHint& hint) const;

    // Both throw EInvalidOperation for a class that is abstract or has no default constructor.
    bool CanCreate() const { return factory_ != nullptr; }
    std::unique_ptr<TPersistent> CreateObject() const;     // not for components
    TComponent* CreateComponent(TComponent* owner) const;  // as New does

private:
    template <class T>
    friend class ClassBuilder;

    PropertyInfo& Publish(PropertyInfo property);
    PropertyInfo& Published(std::string_view name);

    std::string_view name_;
    std::string_view storedName_;
    const ClassInfo* parent_;
    Factory factory_;
    std::vector<PropertyInfo> properties_;
    CaselessMap<std::size_t> propertyIndex_;
};

// Registering a class again does nothing; another class of the same name throws EInvalidOperation.
void RegisterClass(const ClassInfo& info);

template <class... Classes>
void RegisterClasses() {
    (RegisterClass(Classes::StaticClass()), ...);
}

// Names ignore letter case. GetClass answers null for an unknown one, FindClass throws EClassNotFound.
const ClassInfo* GetClass(std::string_view name);
const ClassInfo& FindClass(std::string_view name);

}  // namespace velmora
