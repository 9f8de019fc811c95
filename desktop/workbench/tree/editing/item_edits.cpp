#include "desktop/workbench/tree/editing/item_edits.h"

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/tree/module/tree_module.h"
#include "desktop/workbench/tree/source/tree_item.h"

namespace velmora {

bool AskYesNo(TWorkbenchTreeItem& item, const std::string& question) {
    TDataTreeSource* const source = item.GetItemSource();
    if (source == nullptr) return false;
    const TMessageBox box{
        .text = question, .icon = TMessageIcon::Warning, .buttons = {TModalResult::mrYes, TModalResult::mrNo}};
    return source->MessageBox(box) == TModalResult::mrYes;
}

void ShowMessage(TWorkbenchTreeItem& item, const std::string& text, TMessageIcon icon) {
    if (TDataTreeSource* const source = item.GetItemSource()) source->MessageBox({.text = text, .icon = icon});
}

void ReportFailure(TWorkbenchTreeItem& item, std::string_view pattern, const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
    if (TDataTreeSource* const source = item.GetItemSource()) {
        source->ErrorMsgFmt(pattern, error, std::string{error.what()});
    }
}

void ReportFailure(TWorkbenchTreeItem& item, std::string_view pattern, const std::string& name,
                   const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
    if (TDataTreeSource* const source = item.GetItemSource()) {
        source->ErrorMsgFmt(pattern, error, name, std::string{error.what()});
    }
}

void EditRow(TClientDataSet2& rows, std::string_view keyField, std::int32_t key, std::string_view missing,
             const std::function<void(TDataSet& row)>& change) {
    if (!rows.Locate(keyField, key)) throw Exception{std::string{missing}};
    UndoingOnFailure(rows, [&] {
        rows.Edit();
        change(rows);
        rows.Post();
        rows.ApplyUpdates();
    });
}

bool DeleteRow(TClientDataSet2& rows, std::string_view keyField, std::int32_t key) {
    if (!rows.Locate(keyField, key)) return false;
    UndoingOnFailure(rows, [&] {
        rows.Delete();
        rows.ApplyUpdates();
    });
    return true;
}

void ApplyOrCancel(TClientDataSet2& rows) {
    UndoingOnFailure(rows, [&] { rows.ApplyUpdates(); });
}

std::vector<TBookmark> RowBookmarks(const TStringList& rows) {
    std::vector<TBookmark> bookmarks;
    bookmarks.reserve(rows.Count());
    for (const std::string& row : rows) {
        if (const TBookmark bookmark = StrToBookmark(row)) bookmarks.push_back(bookmark);
    }
    return bookmarks;
}

std::vector<std::int32_t> DeleteRowsAt(TClientDataSet2& rows, const TStringList& bookmarks, std::string_view keyField) {
    std::vector<std::int32_t> deleted;
    UndoingOnFailure(rows, [&] {
        for (const TBookmark bookmark : RowBookmarks(bookmarks)) {
            rows.GotoBookmark(bookmark);
            deleted.push_back(IntegerOf(rows, keyField));
            rows.Delete();
        }
        rows.ApplyUpdates();
    });
    return deleted;
}

std::int32_t IntegerOf(const TDataSet& rows, std::string_view field) {
    const TField* const value = rows.FindField(field);
    return value == nullptr || value->IsNull() ? 0 : value->AsInteger();
}

std::string TextOf(const TDataSet& rows, std::string_view field) {
    const TField* const value = rows.FindField(field);
    return value == nullptr ? std::string{} : value->AsString();
}

RowFields::RowFields(const TDataSet& rows, std::initializer_list<std::string_view> names) : rows_{&rows} {
    fields_.reserve(names.size());
    for (const std::string_view name : names) fields_.push_back(rows.FindField(name));
}

// The cell is read once, where testing for null first would read it twice, and a number is taken from it as it
// stands: loading a large list reads millions.
std::int32_t RowFields::Integer(std::size_t field) const {
    const TField* const value = fields_[field];
    if (value == nullptr) return 0;
    const Cell cell = value->CurrentCell();
    if (cell.kind == CellKind::Integer) return cell.Integer();
    return cell.HasValue() ? cell.ToVariant().AsInt() : 0;
}

std::string RowFields::Text(std::size_t field) const {
    const TField* const value = fields_[field];
    return value == nullptr ? std::string{} : value->AsString();
}

double RowFields::Float(std::size_t field) const {
    const TField* const value = fields_[field];
    if (value == nullptr) return 0.0;
    const Cell cell = value->CurrentCell();
    if (cell.kind == CellKind::Integer || cell.kind == CellKind::Float) return cell.Number();
    return cell.HasValue() ? cell.ToVariant().AsDouble() : 0.0;
}

}  // namespace velmora

namespace velmora {

std::optional<GridDrag> AsGridDrag(TComponent& source) {
    auto* const grid = dynamic_cast<TCustomDBGridView*>(&source);
    auto* const view = dynamic_cast<IDataTreeView*>(&source);
    if (grid == nullptr || view == nullptr) return std::nullopt;
    GridDrag drag;
    drag.selected = view->GetSelCount() == 1 ? view->GetSelectedItem(0) : nullptr;
    drag.shown = view->GetSelectedItem(IDataTreeView::kShownFallback);
    if (drag.shown == drag.selected && drag.selected != nullptr) drag.shown = drag.selected->ParentItem();
    for (const TBookmark bookmark : grid->SelectedRows().Bookmarks()) drag.rows.Add(BookmarkToStr(bookmark));
    if (drag.rows.Empty()) {
        if (const TBookmark current = grid->SelectedRows().BookmarkOfCurrent()) drag.rows.Add(BookmarkToStr(current));
    }
    return drag;
}

}  // namespace velmora

namespace velmora {

void ReleaseItem(TDataTreeItem& item) {
    item.SetParentItem(nullptr);
    item.Release();
}

}  // namespace velmora

namespace velmora {

std::vector<std::string_view> SplitDelimited(std::string_view text, char delimiter) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(delimiter, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace velmora

namespace velmora {

void FillActionSubmenu(std::vector<TMenuItem>& items, std::string_view actionName,
                       const std::function<bool(TMenuItem& head)>& fill) {
    const TTreeAction* const action = TreeModule().Action(actionName);
    if (action == nullptr) return;
    for (TMenuItem& item : items) {
        if (item.caption == action->Caption && item.kind == TMenuItem::Kind::Command) {
            item.onClick = nullptr;
            item.items.clear();
            fill(item);
        } else if (!item.items.empty()) {
            FillActionSubmenu(item.items, actionName, fill);
        }
    }
}

}  // namespace velmora

namespace velmora {

void ForEachRowWith(TClientDataSet2& rows, std::string_view fields, const Variant& values,
                    const std::function<void(TDataSet& row)>& visit) {
    if (!rows.Filtered()) {
        for (const TBookmark bookmark : rows.LocateAll(fields, values)) {
            rows.GotoBookmark(bookmark);
            visit(rows);
        }
        return;
    }
    TClientDataSet2 all;
    all.CloneCursor(rows, /*reset=*/true);
    for (const TBookmark bookmark : all.LocateAll(fields, values)) {
        all.GotoBookmark(bookmark);
        visit(all);
    }
}

}  // namespace velmora
