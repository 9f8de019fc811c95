#include "platform/components/class_info.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>

#include "platform/base/format.h"
#include "platform/base/same_bytes.h"
#include "platform/components/component.h"

namespace velmora {
namespace {

// The length and three letters, folded as EqualsNoCase folds them: enough to spread one class's names, since a probe
// compares the whole name anyway.
std::size_t NameHash(std::string_view name) {
    static const std::array<std::uint8_t, 256> kFolded = [] {
        std::array<std::uint8_t, 256> folded{};
        for (std::size_t code = 0; code < folded.size(); ++code) {
            folded[code] = static_cast<std::uint8_t>(ToUpper(static_cast<char>(code)));
        }
        return folded;
    }();
    if (name.empty()) return 0;
    const auto letter = [&](std::size_t at) { return std::size_t{kFolded[static_cast<std::uint8_t>(name[at])]}; };
    constexpr std::size_t kPrime = 31;
    return ((name.size() * kPrime + letter(0)) * kPrime + letter(name.size() / 2)) * kPrime + letter(name.size() - 1);
}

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
    IndexNames();
}

bool ClassInfo::InheritsFrom(const ClassInfo& base) const {
    for (const ClassInfo* info = this; info != nullptr; info = info->parent_) {
        if (info == &base) return true;
    }
    return false;
}

// A text names an object's properties in the order the class gives them, leaving some out, and objects of one class
// alike: so each property keeps which one was asked for after it last, and that one is tried first. Names are unique
// in a class, whatever their letter case, so a name found there as written is the one the table would find. The last
// property asked for of each class is kept by each thread on its own.
const PropertyInfo* ClassInfo::FindProperty(std::string_view name) const {
    struct Last {
        const ClassInfo* info = nullptr;
        std::uint32_t index = 0;
    };
    constexpr std::size_t kClasses = 16;
    static thread_local std::array<Last, kClasses> lasts;
    Last& last = lasts[std::hash<const ClassInfo*>{}(this) / alignof(ClassInfo) % kClasses];
    const bool known = last.info == this && last.index < next_.size();
    if (known) {
        const std::uint32_t guess = next_[last.index].load(std::memory_order_relaxed);
        if (guess < properties_.size() && SameBytes(properties_[guess].Name(), name)) {
            last.index = guess;
            return &properties_[guess];
        }
        // A sub-object's properties, such as Margins.Left to Margins.Bottom, ask for its property once each.
        if (SameBytes(properties_[last.index].Name(), name)) return &properties_[last.index];
    }
    const PropertyInfo* const found = LookUpProperty(name);
    if (found == nullptr) return nullptr;
    const auto index = static_cast<std::uint32_t>(found - properties_.data());
    if (known) next_[last.index].store(index, std::memory_order_relaxed);
    last = {this, index};
    return found;
}

const PropertyInfo* ClassInfo::LookUpProperty(std::string_view name) const {
    if (slots_.empty()) {
        const auto found = propertyIndex_.find(name);
        return found == propertyIndex_.end() ? nullptr : &properties_[found->second];
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = NameHash(name) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == kFreeSlot) return nullptr;
        const PropertyInfo& property = properties_[slots_[slot]];
        const std::string_view candidate = property.Name();
        if (candidate.size() == name.size() && (candidate == name || EqualsNoCase(candidate, name))) return &property;
    }
}

// At least twice as many slots as names, so that a probe soon meets a free one.
void ClassInfo::IndexNames() {
    slots_.assign(std::bit_ceil(2 * properties_.size() + 1), kFreeSlot);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = 0; index < properties_.size(); ++index) {
        std::size_t slot = NameHash(properties_[index].Name()) & mask;
        while (slots_[slot] != kFreeSlot) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(index);
    }
    next_ = std::vector<std::atomic<std::uint32_t>>(properties_.size());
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
