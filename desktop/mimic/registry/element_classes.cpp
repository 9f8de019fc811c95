#include "desktop/mimic/registry/element_classes.h"

#include <algorithm>

#include "platform/controls/control.h"

namespace velmora {
namespace {

std::vector<TElementClassEntry>& Entries() {
    static std::vector<TElementClassEntry> entries;
    return entries;
}

constexpr std::string_view kDefaultPrefix = "Comp";

}  // namespace

void RegisterElementClass(const ClassInfo& elementClass, std::string_view prefix, std::string_view caption) {
    if (elementClass.CanCreate()) RegisterClass(elementClass);
    auto& entries = Entries();
    const auto found = std::ranges::find(entries, &elementClass, &TElementClassEntry::elementClass);
    TElementClassEntry entry{&elementClass, std::string{prefix}, std::string{caption}};
    if (found != entries.end()) {
        *found = std::move(entry);
    } else {
        entries.push_back(std::move(entry));
    }
}

const TElementClassEntry* FindElementClass(const ClassInfo& elementClass) {
    const auto& entries = Entries();
    const auto found = std::ranges::find(entries, &elementClass, &TElementClassEntry::elementClass);
    return found != entries.end() ? &*found : nullptr;
}

std::string GetElementClassPrefix(const ClassInfo& elementClass) {
    const TElementClassEntry* const entry = FindElementClass(elementClass);
    return entry != nullptr && !entry->prefix.empty() ? entry->prefix : std::string{kDefaultPrefix};
}

std::string GetElementClassCaption(const ClassInfo& elementClass) {
    const TElementClassEntry* const entry = FindElementClass(elementClass);
    return entry != nullptr ? entry->caption : std::string{};
}

const std::vector<TElementClassEntry>& ElementClasses() {
    return Entries();
}

bool IsNodeElement(const TComponent& element) {
    return dynamic_cast<const INodeElement*>(&element) != nullptr;
}

TRect OriginalBounds(const TControl& control) {
    if (const auto* const original = dynamic_cast<const IOriginalBounds*>(&control)) return original->OriginalRect();
    return control.BoundsRect();
}

}  // namespace velmora
