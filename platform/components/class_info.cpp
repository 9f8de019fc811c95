#include "platform/components/class_info.h"

#include <algorithm>

#include "platform/base/format.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

CaselessMap<const ClassInfo*>& Registry() {
    static CaselessMap<const ClassInfo*> registry;
    return registry;
}

}  // namespace

ClassInfo::ClassInfo(std::string_view name, const ClassInfo* parent, Factory factory, Description describe)
    : name_{name}, storedName_{name}, parent_{parent}, factory_{factory} {
    if (parent != nullptr) {
        properties_ = parent->properties_;
        propertyIndex_ = parent->propertyIndex_;
    }
    if (describe != nullptr) describe(*this);
}

bool ClassInfo::InheritsFrom(const ClassInfo& base) const {
    for (const ClassInfo* info = this; info != nullptr; info = info->parent_) {
        if (info == &base) return true;
    }
    return false;
}

const PropertyInfo* ClassInfo::FindProperty(std::string_view name) const {
    const auto found = propertyIndex_.find(name);
    return found == propertyIndex_.end() ? nullptr : &properties_[found->second];
}

const PropertyInfo* ClassInfo::FindProperty(std::string_view name, PropertyHint& hint) const {
    // Names are unique under the index's own comparison, so a match here is the property the index would give.
    constexpr std::size_t kGuesses = 2;
    if (hint.owner == this) {
        const std::size_t end = std::min(hint.index + kGuesses, properties_.size());
        for (std::size_t index = hint.index; index < end; ++index) {
            if (!EqualsNoCase(properties_[index].Name(), name)) continue;
            hint.index = index;
            return &properties_[index];
        }
    }
    const auto found = propertyIndex_.find(name);
    if (found == propertyIndex_.end()) return nullptr;
    hint = {this, found->second};
    return &properties_[found->second];
}

std::unique_ptr<TPersistent> ClassInfo::CreateObject() const {
    if (!CanCreate()) throw EInvalidOperation{Format("Cannot create an object of class %s", name_)};
    return factory_();
}

TComponent* ClassInfo::CreateComponent(TComponent* owner) const {
    if (!InheritsFrom(TComponent::StaticClass())) throw EInvalidCast{};
    return TComponent::Start(std::unique_ptr<TComponent>{static_cast<TComponent*>(CreateObject().release())}, owner);
}

PropertyInfo& ClassInfo::Publish(PropertyInfo property) {
    const auto [entry, isNew] = propertyIndex_.emplace(property.Name(), properties_.size());
    if (isNew) return properties_.emplace_back(std::move(property));
    return properties_[entry->second] = std::move(property);
}

PropertyInfo& ClassInfo::Published(std::string_view name) {
    const auto found = propertyIndex_.find(name);
    if (found == propertyIndex_.end()) throw EPropertyError{Format("Property %s does not exist", name)};
    return properties_[found->second];
}

void RegisterClass(const ClassInfo& info) {
    const ClassInfo* const registered = Registry().emplace(info.Name(), &info).first->second;
    if (registered != &info) throw EInvalidOperation{Format("A class named %s already exists", info.Name())};
}

const ClassInfo* GetClass(std::string_view name) {
    const auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : found->second;
}

const ClassInfo& FindClass(std::string_view name) {
    const ClassInfo* const info = GetClass(name);
    if (info == nullptr) throw EClassNotFound{name};
    return *info;
}

}  // namespace velmora
