#include "desktop/mimic/registry/element_classes.h"

#include "desktop/designer/base/element_tools.h"
#include "platform/controls/control.h"

namespace velmora {
namespace {

constexpr std::string_view kDefaultPrefix = "Comp";

}  // namespace

const TElementClassEntry* FindElementClass(const ClassInfo& elementClass) {
    const int index = IndexOfDesignClass(elementClass);
    return index >= 0 ? &GetDesignClassList()[index] : nullptr;
}

std::string GetElementClassPrefix(const ClassInfo& elementClass) {
    const TElementClassEntry* const entry = FindElementClass(elementClass);
    return entry != nullptr && !entry->namePrefix.empty() ? entry->namePrefix : std::string{kDefaultPrefix};
}

std::string GetElementClassCaption(const ClassInfo& elementClass) {
    const TElementClassEntry* const entry = FindElementClass(elementClass);
    return entry != nullptr ? entry->caption : std::string{};
}

const std::vector<TElementClassEntry>& ElementClasses() {
    return GetDesignClassList();
}

bool IsNodeElement(const TComponent& element) {
    return dynamic_cast<const INodeElement*>(&element) != nullptr ||
           dynamic_cast<const IVelNodeTool*>(&element) != nullptr;
}

TRect OriginalBounds(const TControl& control) {
    if (const auto* const original = dynamic_cast<const IOriginalBounds*>(&control)) return original->OriginalRect();
    if (auto* const scaled = dynamic_cast<IVelScaleTool*>(const_cast<TControl*>(&control)))
        return scaled->GetOrigRect();
    return control.BoundsRect();
}

}  // namespace velmora
