// Small helpers for forms made of controls.
// Anchors are lifted while a form is resized by hand, so that its controls stay where they are.
#pragma once

#include <vector>

#include "platform/controls/win_control.h"

namespace velmora {

struct TSavedAnchors {
    Ref<TControl> control;
    TAnchors anchors;
};

// Clears the anchors of every control that the form owns, and gives what they were.
std::vector<TSavedAnchors> SaveControlAnchors(TComponent& form);
void RestoreControlAnchors(const std::vector<TSavedAnchors>& saved);

// It has a handle and is visible, and is being designed or has a visible parent.
bool IsControlShowing(const TWinControl& control);

}  // namespace velmora
