// The change notices of a list whose records folders and nodes hold, the programs and the schemes: one frame for
// both kinds, given the codes of the kind and the steps where the kinds differ. The binding to a node is followed by
// each list itself, the kinds reading it their own way.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/common/client/server_callback.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/source/tree_item.h"
#include "platform/base/exception.h"

namespace velmora {

// The codes of the notices for one kind of record.
struct BoundListNotices {
    int changed = 0;      // a record changed; with no id all of them
    int added = 0;        // a record came to the project
    int deleted = 0;      // a record left the project
    int folderLinks = 0;  // records put in a folder (parent the folder) or taken out of it (parent minus the folder)
};

// What the kinds of records do their own way.
template <class Item>
struct BoundListSteps {
    BoundListNotices codes;
    // Whether the record is open in its window, which then follows the deleted points.
    std::function<bool(Item& item)> hasWindow;
    // Takes a record that came; true when the list holds it.
    std::function<bool(const TDataSet& rows)> adopt;
    // After the record of that id left the list; nothing when empty.
    std::function<void(std::int32_t id)> deleted = {};
};

// Whether a row switches its record off on a node, or nothing when it does not tell: only a row of the bindings does,
// and for the item of a node's list (`node` its node item, else null) only the row of that node. A rename or a save
// reports the program's or the scheme's own record, which has no switch, and one node's binding is not another's.
inline std::optional<bool> BindingSwitch(const TDataSet& rows, const TWorkbenchTreeItem* node) {
    if (rows.FindField("F_DISABLED") == nullptr) return std::nullopt;
    if (node != nullptr && rows.FindField("NODE_ID") != nullptr && IntegerOf(rows, "NODE_ID") != node->ItemId()) {
        return std::nullopt;
    }
    return IntegerOf(rows, "F_DISABLED") != 0;
}

inline void ReloadBoundList(TWorkbenchListItem& list) {
    list.LoadItems(false, true, false);
}

inline void ReleaseBoundChild(TWorkbenchListItem& list, std::int32_t id) {
    if (TWorkbenchTreeItem* const item = list.FindChildById(id)) ReleaseItem(*item);
}

// Follows a notice other than the node's bindings. `List` gives IsNodeList and FolderId.
template <class Item, class List>
void FollowBoundListChange(List& list, const ChangeNotice& notice, const BoundListSteps<Item>& steps) {
    const std::int32_t parent = notice.parentId;
    const std::int32_t id = notice.itemId;
    constexpr int kPointsDeleted = 143, kAggrDeleted = 183, kAggrDuplicated = 185;
    const BoundListNotices& codes = steps.codes;
    const int code = notice.changeCode;
    std::int32_t aggr = 0;
    const bool inFolder = list.FolderId(aggr);
    if (code == kPointsDeleted) {
        for (TDataTreeItem* const child : std::vector{list.Items()}) {
            auto* const item = dynamic_cast<Item*>(child);
            if (item == nullptr || !steps.hasWindow(*item)) continue;
            try {
                item->UpdatePointLinks();
            } catch (const EAbort&) {  // shown; the other windows still follow
            }
        }
    } else if (code == codes.changed) {
        if (id == 0) {
            ReloadBoundList(list);
            list.Changed(false);
        } else if (auto* const item = dynamic_cast<Item*>(list.FindChildById(id));
                   item != nullptr && notice.dataSet != nullptr) {
            item->Assign(*notice.dataSet);
            list.SortItems(false);
        }
    } else if (code == codes.added) {
        if (list.IsNodeList()) return;
        if (id == 0) {
            ReloadBoundList(list);
        } else if (list.ItemsLoaded() && notice.dataSet != nullptr && steps.adopt(*notice.dataSet)) {
            list.SortItems(false);
        }
    } else if (code == codes.deleted) {
        if (id == 0) {
            ReloadBoundList(list);
            return;
        }
        ReleaseBoundChild(list, id);
        if (steps.deleted) steps.deleted(id);
    } else if (code == codes.folderLinks) {
        if (!inFolder || std::abs(parent) != aggr) return;
        if (parent < 0 && id != 0) {
            ReleaseBoundChild(list, id);
        } else {
            ReloadBoundList(list);
        }
    } else if (code == kAggrDeleted || (code == kAggrDuplicated && !inFolder)) {
        ReloadBoundList(list);
    }
}

}  // namespace velmora
