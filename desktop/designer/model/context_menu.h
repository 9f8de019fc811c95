// The context menu as an element sees it; the scheme's context-menu element implements it.
// Coordinates are those of the screen.
#pragma once

#include "desktop/designer/model/change_component.h"

namespace velmora {

class TContextMenu : public TChangeComponent {
    VELMORA_CLASS(TContextMenu, TChangeComponent)

    virtual bool HasDefaultItem() const = 0;
    // Prepares every item's actions for run time.
    virtual void PrepareItems() = 0;
    // Runs the default item's actions for a double click at that point.
    virtual void ExecuteDefault(int x, int y) = 0;
    // Tells whether the menu was shown.
    virtual bool Popup(TComponent& sender, int x, int y) = 0;
};

}  // namespace velmora
