// The descriptor of a persistent class, and the registry in which the reader finds classes by name.
// Descriptors are built at first use and never change. Classes are registered at start-up, before any text is read.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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

    // Both throw EInvalidOperation for a class that is abstract or has no default constructor.
    bool CanCreate() const { return factory_ != nullptr; }
    std::unique_ptr<TPersistent> CreateObject() const;     // not for components
    TComponent* CreateComponent(TComponent* owner) const;  // as New does

private:
    template <class T>
    friend class ClassBuilder;

    PropertyInfo& Publish(PropertyInfo property);
    PropertyInfo& Published(std::string_view name);
    void IndexNames();
    const PropertyInfo* LookUpProperty(std::string_view name) const;

    std::string_view name_;
    std::string_view storedName_;
    const ClassInfo* parent_;
    Factory factory_;
    std::vector<PropertyInfo> properties_;
    CaselessMap<std::size_t> propertyIndex_;  // while the class is described
    // Once it is: the properties' places in an open-addressed table, of which a free slot holds kFreeSlot. A reader
    // looks up every property of every object it reads, so this is kept cheaper than the map.
    static constexpr std::uint32_t kFreeSlot = UINT32_MAX;
    std::vector<std::uint32_t> slots_;
    // For each property, the one asked for after it when last asked. Only a guess, tried before the table.
    mutable std::vector<std::atomic<std::uint32_t>> next_;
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
