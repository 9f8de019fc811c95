// What the declaration lists beside the program editor build alike: the drop-down button of new items on their
// toolbars, the replace step of find and replace over the names of their rows, and the carrying out of the editor's
// common commands.
#pragma once

#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/common/commands/common_action_target.h"
#include "desktop/common/commands/find_options.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "platform/base/exception.h"

namespace velmora {

// An item of a drop-down button: its caption and the action of the editor's action module that it runs; an item
// without an action is a separator.
struct TActionMenuItem {
    std::string_view caption;
    std::string_view action;
};

// The frame's toolbar above its tree, which takes the rest of the frame, without margins.
void StackToolbarOverTree(QWidget& frame, QToolBar& toolbar, QTreeWidget& tree);

// The button opens its menu at once; the items follow the enabled state of their actions. The hint is "short|long".
QMenu& AddActionMenu(QToolBar& toolbar, std::string_view caption, std::string_view hint,
                     std::span<const TActionMenuItem> items);

// Renames one row for Replace: the error text, or nothing when it was replaced or did not match.
using TRowReplace =
    std::function<std::string(QTreeWidgetItem& row, std::string_view find, std::string_view with, TFindOptions)>;

// Replace over every row of the tree, one row at a time.
void ReplaceOverTree(TFindReplace& findReplace, QTreeWidget& tree, TRowReplace replaceRow);

// A common command carried out by the list's own steps, which every declaration list names alike; Save goes to the
// list's owner, the properties command is the list's own step (none: nothing), and a copy given up ends quietly.
template <class List>
void RunDeclarationListCommand(List& list, TCommonActionType command, const std::function<void()>& properties) {
    switch (command) {
        case TCommonActionType::Cut: list.Cut(); break;
        case TCommonActionType::Copy: try { list.Copy();
            } catch (const EAbort&) {
            }
            break;
        case TCommonActionType::Paste: list.Paste(); break;
        case TCommonActionType::Delete: list.Delete(); break;
        case TCommonActionType::Duplicate: list.Duplicate(); break;
        case TCommonActionType::Save:
            if (list.OnExecuteCommand) list.OnExecuteCommand(list, command);
            break;
        case TCommonActionType::Import: list.Import(); break;
        case TCommonActionType::Export: list.Export(); break;
        case TCommonActionType::PropsDlg:
            if (properties) properties();
            break;
        case TCommonActionType::Find: list.FindReplace().ShowFindDialog(); break;
        case TCommonActionType::FindNext: list.FindReplace().FindNext(true); break;
        case TCommonActionType::FindPrev: list.FindReplace().FindNext(false); break;
        case TCommonActionType::Replace: list.FindReplace().ShowReplaceDialog(); break;
        case TCommonActionType::DeleteAll: list.DeleteAll(); break;
        default: break;
    }
}

}  // namespace velmora
