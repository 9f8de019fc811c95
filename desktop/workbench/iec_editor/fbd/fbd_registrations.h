// What the designer and the inspector are told of the FBD element classes at start: each class's name prefix and
// caption, the properties the inspector hides, the editors of the others, and the category, display name and hint
// under which each is shown. Runs once, before any diagram is read or shown.
#pragma once

#include <functional>

namespace velmora {

// The property registration, then the classes; safe to call again. The painter hook, when set before, registers the
// drag outlines of the element classes last.
void RegisterFbdDesignTime();
void SetFbdDragOutlineRegistration(std::function<void()> registration);

}  // namespace velmora
