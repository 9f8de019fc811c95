// What the items of every branch do alike around an edit: ask the user through the tree source, report a failure
// with the operation's own message and end the command silently, edit one row of a module data set and apply it at
// once, and tell the module's other items of the change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/client/server_callback.h"
#include "desktop/common/datatree/data_tree.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/row_fields.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"

namespace velmora {

class TWorkbenchTreeItem;

// Yes and No with a warning icon; true for Yes.
bool AskYesNo(TWorkbenchTreeItem& item, const std::string& question);
void ShowMessage(TWorkbenchTreeItem& item, const std::string& text, TMessageIcon icon);

// Reports "pattern" filled with the exception's text through the item's source; an EAbort is silent.
void ReportFailure(TWorkbenchTreeItem& item, std::string_view pattern, const std::exception& error);
// The same for a pattern that names the object first and then gives the exception's text.
void ReportFailure(TWorkbenchTreeItem& item, std::string_view pattern, const std::string& name,
                   const std::exception& error);

// Runs the work; a failure is reported with the pattern and then ends the command silently.
template <class Work>
auto ReportingAbort(TWorkbenchTreeItem& item, std::string_view pattern, Work&& work) {
    try {
        return work();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        ReportFailure(item, pattern, error);
        Abort();
    }
}

// Runs the work; a failure is reported with the pattern and the command goes on.
template <class Work>
bool Reporting(TWorkbenchTreeItem& item, std::string_view pattern, Work&& work) {
    try {
        work();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& error) {
        ReportFailure(item, pattern, error);
        return false;
    }
}

// The one-item or several-items form of a message.
inline std::string_view ByCount(std::size_t count, std::string_view one, std::string_view several) {
    return count < 2 ? one : several;
}

// Locates the row by its key, or throws `missing`; edits it, posts and applies, cancelling every unapplied change
// when anything fails.
void EditRow(TClientDataSet2& rows, std::string_view keyField, std::int32_t key, std::string_view missing,
             const std::function<void(TDataSet& row)>& change);
// Deletes the row when it is there; applies. False when it was gone already.
bool DeleteRow(TClientDataSet2& rows, std::string_view keyField, std::int32_t key);
// Applies, cancelling the unapplied changes when that fails.
void ApplyOrCancel(TClientDataSet2& rows);

// The rows that a grid view passes as bookmark texts.
std::vector<TBookmark> RowBookmarks(const TStringList& rows);
// Deletes the rows of the bookmark texts and applies, cancelling every unapplied change when anything fails; returns
// the keys of the rows deleted.
std::vector<std::int32_t> DeleteRowsAt(TClientDataSet2& rows, const TStringList& bookmarks, std::string_view keyField);

// The module's local change notice; `keys` names the rows the change touched, when it knows them all.
inline void NotifyChange(TVelServerModule& module, TDataSet& rows, int code, std::int32_t parent, std::int32_t item,
                         std::span<const std::int32_t> keys = {}) {
    module.Callback().NotifyChange(&rows, code, item, parent, keys);
}

// The value of a field, 0 for null; and whether the data set has the field.
std::int32_t IntegerOf(const TDataSet& rows, std::string_view field);
std::string TextOf(const TDataSet& rows, std::string_view field);

}  // namespace velmora

namespace velmora {

// A drag of rows from a grid view of the tree: the item whose children it shows, its one selected item, if any, and
// the selected rows.
struct GridDrag {
    TDataTreeItem* shown = nullptr;
    TDataTreeItem* selected = nullptr;
    TStringList rows;
};
std::optional<GridDrag> AsGridDrag(TComponent& source);

}  // namespace velmora

namespace velmora {

// Takes the item out of the tree at once and frees it when the loop next turns: its own command or a sibling's may
// still be running.
void ReleaseItem(TDataTreeItem& item);

}  // namespace velmora

namespace velmora {

// The pieces between the delimiters, empty ones too.
std::vector<std::string_view> SplitDelimited(std::string_view text, char delimiter);

}  // namespace velmora

namespace velmora {

// Turns the entry of the named action, wherever it stands in the menu, into the submenu that `fill` builds: the
// catalogue's entries of menus whose list names the action without a submenu of its own.
void FillActionSubmenu(std::vector<TMenuItem>& items, std::string_view actionName,
                       const std::function<bool(TMenuItem& head)>& fill);

}  // namespace velmora

namespace velmora {

// Visits, positioned on each, the rows whose integer fields hold the values (fields parted by ";", their values then
// a VarArray): through the data set's hash of the fields, or that of an unfiltered copy when the data set is filtered.
void ForEachRowWith(TClientDataSet2& rows, std::string_view fields, const Variant& values,
                    const std::function<void(TDataSet& row)>& visit);

}  // namespace velmora
