// The classes that the designer can put on a scheme, each with the prefix that names its new components (Button1,
// Button2, ...) and the caption that the palette, the inspector and hints show. Filled at start-up, then only read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/base/design_classes.h"
#include "platform/components/class_info.h"
#include "platform/controls/geometry.h"

namespace velmora {

class TControl;

// The designer's registry (RegisterElementClass) is the one the scheme reads too.
using TElementClassEntry = TDesignClassInfo;

const TElementClassEntry* FindElementClass(const ClassInfo& elementClass);
// "Comp" for a class without an entry.
std::string GetElementClassPrefix(const ClassInfo& elementClass);
std::string GetElementClassCaption(const ClassInfo& elementClass);
const std::vector<TElementClassEntry>& ElementClasses();

// A line or another element drawn by its nodes, which has no position of its own to show.
class INodeElement {
public:
    virtual ~INodeElement() = default;
};

// An element that keeps its rectangle at scale 1.
class IOriginalBounds {
public:
    virtual ~IOriginalBounds() = default;
    virtual TRect OriginalRect() const = 0;
};

bool IsNodeElement(const TComponent& element);
TRect OriginalBounds(const TControl& control);

}  // namespace velmora
