// What the declaration lists beside the program editor build alike: the drop-down button of new items on their
// toolbars, and the replace step of find and replace over the names of their rows.
#pragma once

#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/common/commands/find_options.h"

namespace velmora {

class TFindReplace;

// An item of a drop-down button: its caption and the action of the editor's action module that it runs; an item
// without an action is a separator.
struct TActionMenuItem {
    std::string_view caption;
    std::string_view action;
};

// The button opens its menu at once; the items follow the enabled state of their actions. The hint is "short|long".
QMenu& AddActionMenu(QToolBar& toolbar, std::string_view caption, std::string_view hint,
                     std::span<const TActionMenuItem> items);

// Renames one row for Replace: the error text, or nothing when it was replaced or did not match.
using TRowReplace =
    std::function<std::string(QTreeWidgetItem& row, std::string_view find, std::string_view with, TFindOptions)>;

// Replace over every row of the tree, one row at a time.
void ReplaceOverTree(TFindReplace& findReplace, QTreeWidget& tree, TRowReplace replaceRow);

}  // namespace velmora
