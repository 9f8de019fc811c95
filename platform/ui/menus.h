// Our pop-up menus as Qt's.
// The chosen item's handler is handed back and not run, so that it runs after the menu has gone.
#pragma once

#include <functional>

#include "platform/controls/popup_menu.h"

class QMenu;

namespace velmora {

// `choice` gets the handler of the item that is picked, and must outlive the menu's actions.
void FillMenu(QMenu& menu, const TMenuItems& items, std::function<void()>& choice);

// A Qt menu of actions as items, each action brought up to date first; hidden items are left out. Picking an item
// runs its action, if the action still exists and is enabled then.
TMenuItems MenuItemsOf(const QMenu& menu);

}  // namespace velmora
