// What the inspector is told of each scheme component class: the properties it hides, the editor of a property, and
// the category and display name under which a property is shown. One table holds it all, in the order registered.
#pragma once

#include <string>
#include <vector>

#include "platform/components/class_info.h"

namespace velmora {

struct TSchemeRegistration {
    enum class Kind { Hidden, Editor, Info };
    Kind kind = Kind::Info;
    const ClassInfo* componentClass = nullptr;
    std::string property;
    std::string editor;    // of an editor entry: the editor class's name
    std::string category;  // of an information entry; either text may be empty
    std::string alias;
    std::string hint;
};

// Every entry, in the order the workbench registers them.
const std::vector<TSchemeRegistration>& SchemeRegistrations();
// The classes that the registrations are resolved for: the elements of the palette, the classes the tables name and
// the classes of the sub-objects that any of them holds.
std::vector<const ClassInfo*> SchemeComponentClasses();

}  // namespace velmora
