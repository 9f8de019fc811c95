#include "desktop/workbench/tree/folders/aggr_items.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TCustomAggrItem) {}
VELMORA_DESCRIBE(TAggrListItem) {}
VELMORA_DESCRIBE(TAggrItem) {}

namespace {

constexpr int kAggrChanged = 181, kAggrInserted = 182, kAggrDeleted = 183, kAggrMoved = 184;

constexpr std::string_view kMissingFolder = "Папка не существует.\rВозможно, она удалена другим пользователем"_cp;

// The one-folder and several-folder forms of the messages.
struct MessagePair {
    std::string_view one, several;
    std::string_view For(std::size_t count) const { return ByCount(count, one, several); }
};
constexpr MessagePair kDeleteMessages{"Не удается удалить папку:\r\r%s."_cp, "Не удается удалить папки:\r\r%s."_cp};
constexpr MessagePair kMoveMessages{"Не удается переместить папку:\r\r%s."_cp,
                                    "Не удается переместить папки:\r\r%s."_cp};
constexpr MessagePair kEventMessages{"Не удается добавить событие в папку:\r\r%s."_cp,
                                     "Не удается перемеcтить события в папку:\r\r%s."_cp};
constexpr MessagePair kPointMessages{"Не удается добавить точку в папку:\r\r%s."_cp,
                                     "Не удается перемеcтить точки в папку:\r\r%s."_cp};
constexpr MessagePair kProgramMessages{"Не удается добавить программу в папку:\r\r%s."_cp,
                                       "Не удается добавить программы в папку:\r\r%s."_cp};
constexpr MessagePair kSchemeMessages{"Не удается добавить мнемосхему в папку:\r\r%s."_cp,
                                      "Не удается добавить мнемосхемы в папку:\r\r%s."_cp};

// The object lists a folder holds after its subfolders, and the trees that show each.
struct ObjectListRule {
    std::int32_t itemType;
    std::array<TProjectTreeRootType, 3> rootTypes;
};
using enum TProjectTreeRootType;
constexpr ObjectListRule kObjectLists[] = {
    {item_type::kPointList, {rtSimple, rtExpert, rtBrowsePoint}},
    {item_type::kProgramList, {rtSimple, rtExpert, rtBrowseProgram}},
    {item_type::kSchemeList, {rtSimple, rtExpert, rtBrowseScheme}},
    {item_type::kEventList, {rtSimple, rtExpert, rtBrowseEvent}},
};

constexpr std::string_view kNoSubfoldersText =
    "Нет вложенных папок. Щелкните здесь правой кнопкой мыши, чтобы создать новую папку."_cp;

bool IsObjectListType(std::int32_t type) {
    return type == item_type::kPointList || type == item_type::kProgramList || type == item_type::kSchemeList ||
           type == item_type::kEventList;
}

bool IsAncestorOf(const TDataTreeItem& ancestor, const TDataTreeItem& item) {
    for (const TDataTreeItem* up = item.ParentItem(); up != nullptr; up = up->ParentItem()) {
        if (up == &ancestor) return true;
    }
    return false;
}

}  // namespace

TCustomAggrItem::TCustomAggrItem() {
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Paste, TDataTreeCapability::ItemsCount,
          TDataTreeCapability::Drop, TDataTreeCapability::DeleteItems, TDataTreeCapability::DuplicateItems,
          TDataTreeCapability::CutItems, TDataTreeCapability::CopyItems, TDataTreeCapability::DragItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

TDataSet* TCustomAggrItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_AGGRS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = GetFilterText();
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

std::string TCustomAggrItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (!ItemsLoaded()) return "Загрузка списка папок..."_cp;
    return TWorkbenchListItem::GetEmptyText();
}

int TCustomAggrItem::GetItemsCount() const {
    int count = TWorkbenchListItem::GetItemsCount();
    for (const TDataTreeItem* const child : Items()) {
        if (IsObjectListType(child->ItemType())) --count;
    }
    return count;
}

int TCustomAggrItem::CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const {
    const bool aFolder = a.ItemType() == item_type::kAggr, bFolder = b.ItemType() == item_type::kAggr;
    if (aFolder && bFolder) return TWorkbenchListItem::CompareItems(a, b);
    if (aFolder != bFolder) return aFolder ? -1 : 1;
    if (a.ItemType() != b.ItemType()) return a.ItemType() < b.ItemType() ? -1 : 1;
    return 0;
}

std::string_view TCustomAggrItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка папок. %s."_cp;
}

ListLoadMessages TCustomAggrItem::LoadMessages() const {
    return {"Не удается загрузить список папок:\r\r%s."_cp, "Не удается обновить список папок:\r\r%s."_cp};
}

void TCustomAggrItem::LoadRecords(TVelServerModule& module) {
    const bool first = !ItemsLoaded();
    for (TDataTreeItem* const child : Items()) {
        if (child->ItemType() != item_type::kAggr) child->SetTag(0);
    }
    TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
    module.RefreshDataSet(aggrs);
    TClientDataSet2 rows;
    rows.CloneCursor(aggrs, /*reset=*/true);
    rows.SetFilter(GetFilterText());
    rows.SetFiltered(true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (IntegerOf(rows, "PARENT_ID") != ItemId()) continue;
        Claim<TAggrItem>(IntegerOf(rows, "AGGR_ID"))->AssignRecord(rows);
    }
    // A folder lists what it holds; the root lists what lies in no folder, such as what a node's lists or the grouping
    // by tables have made. An empty list stays out of sight.
    if (!first || (ItemType() != item_type::kAggr && ItemType() != item_type::kAggrList)) return;
    TWorkbenchTreeSource* const tree = GetTreeSource();
    if (tree == nullptr) return;
    for (const ObjectListRule& rule : kObjectLists) {
        if (std::ranges::find(rule.rootTypes, tree->RootType()) == rule.rootTypes.end()) continue;
        if (TWorkbenchTreeItem* const list = CreateTreeItem(rule.itemType, *this)) {
            list->SetTag(0);
            list->LoadItems(false, false, false);
        }
    }
}

TAggrItem* TCustomAggrItem::FindChildFolder(std::int32_t aggrId) const {
    return dynamic_cast<TAggrItem*>(FindChildById(aggrId));
}

TAggrItem* TCustomAggrItem::AddOrUpdateChild(const TDataSet& row) {
    if (IntegerOf(row, "PARENT_ID") != ItemId()) return nullptr;
    const std::int32_t id = IntegerOf(row, "AGGR_ID");
    TAggrItem* folder = ItemsLoaded() ? FindChildFolder(id) : nullptr;
    if (folder == nullptr) {
        folder = TDataTreeItem::Create<TAggrItem>(this);
        folder->SetItemId(id);
    }
    folder->AssignRecord(row);
    return folder;
}

void TCustomAggrItem::HandleChange(const ChangeNotice& notice) {
    const std::int32_t parent = notice.parentId;
    const std::int32_t id = notice.itemId;
    const auto reload = [this] { LoadItems(false, true, false); };
    switch (notice.changeCode) {
        case kAggrChanged:
            if (id == 0) {
                reload();
                Changed(true);
            } else if (TAggrItem* const folder = FindChildFolder(id); folder != nullptr && notice.dataSet != nullptr) {
                folder->AssignRecord(*notice.dataSet);
                SortItems(false);
            }
            break;
        case kAggrInserted:
            if (parent != ItemId()) break;
            if (id == 0) {
                reload();
            } else if (notice.dataSet != nullptr && AddOrUpdateChild(*notice.dataSet) != nullptr) {
                SortItems(false);
            }
            break;
        case kAggrDeleted:
            if (parent != ItemId()) break;
            if (id == 0) {
                reload();
            } else if (TAggrItem* const folder = FindChildFolder(id)) {
                ReleaseItem(*folder);
            }
            break;
        case kAggrMoved:
            if (parent != 0 && std::abs(parent) != ItemId()) break;
            if (parent < 0 && id != 0) {
                if (TAggrItem* const folder = FindChildFolder(id)) ReleaseItem(*folder);
            } else {
                reload();
            }
            break;
        default: break;
    }
}

// Creating objects.

TWorkbenchTreeItem* TCustomAggrItem::ObjectList(std::int32_t itemType) {
    LoadItems(false, false, false);
    for (TDataTreeItem* const child : Items()) {
        if (child->ItemType() == itemType) return dynamic_cast<TWorkbenchTreeItem*>(child);
    }
    return nullptr;
}

TWorkbenchTreeItem* TCustomAggrItem::ObjectInList(std::int32_t listType, std::int32_t id) {
    auto* const list = dynamic_cast<TWorkbenchListItem*>(ObjectList(listType));
    if (list == nullptr) return nullptr;
    list->LoadItems(false, !list->ItemsLoaded() ? false : true, false);
    return list->FindChildById(id);
}

TAggrItem* TCustomAggrItem::NewFolder(const std::string& name) {
    const WaitCursor wait;
    const std::int32_t id = ReportingAbort(*this, "Не удается создать папку:\r\r%s."_cp,
                                           [&] { return ServerModule().NewAggr(ItemId(), name); });
    LoadItems(false, false, false);
    return FindChildFolder(id);
}

TPointItem* TCustomAggrItem::NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    auto* const points = dynamic_cast<TPointListItem*>(ObjectList(item_type::kPointList));
    return points != nullptr ? points->NewPoint(ioType, daType, name) : nullptr;
}

TEventItem* TCustomAggrItem::NewEvent(std::int32_t eventType, const std::string& name) {
    auto* const events = dynamic_cast<TEventListItem*>(ObjectList(item_type::kEventList));
    return events != nullptr ? events->NewEvent(eventType, name) : nullptr;
}

TWorkbenchTreeItem* TCustomAggrItem::NewProgram(std::int32_t mainLang, const std::string& name) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t id = ReportingAbort(*this, "Не удается создать программу:\r\r%s."_cp,
                                           [&] { return module.NewProgram(mainLang, name); });
    try {
        module.SetProgramAggr(id, ItemId());
    } catch (const std::exception&) {
        // The program stands in the project; its folder is left to the user.
    }
    return ObjectInList(item_type::kProgramList, id);
}

TWorkbenchTreeItem* TCustomAggrItem::NewScheme(std::int32_t templateId, const std::string& name) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t id = ReportingAbort(*this, "Не удается создать мнемосхему:\r\r%s."_cp,
                                           [&] { return module.NewScheme(0, templateId, name); });
    try {
        module.SetSchemeAggr(id, ItemId());
    } catch (const std::exception&) {
        // The scheme stands in the project; its folder is left to the user.
    }
    return ObjectInList(item_type::kSchemeList, id);
}

TWorkbenchTreeItem* TCustomAggrItem::AddPoint(std::int32_t pointId) {
    const WaitCursor wait;
    ReportingAbort(*this, kPointMessages.one, [&] { ServerModule().SetPointAggr(pointId, ItemId()); });
    return ObjectInList(item_type::kPointList, pointId);
}

TWorkbenchTreeItem* TCustomAggrItem::AddProgram(std::int32_t programId) {
    const WaitCursor wait;
    ReportingAbort(*this, kProgramMessages.one, [&] { ServerModule().SetProgramAggr(programId, ItemId()); });
    return ObjectInList(item_type::kProgramList, programId);
}

TWorkbenchTreeItem* TCustomAggrItem::AddScheme(std::int32_t schemeId) {
    const WaitCursor wait;
    ReportingAbort(*this, kSchemeMessages.one, [&] { ServerModule().SetSchemeAggr(schemeId, ItemId()); });
    return ObjectInList(item_type::kSchemeList, schemeId);
}

TWorkbenchTreeItem* TCustomAggrItem::AddEvent(std::int32_t eventId) {
    const WaitCursor wait;
    ReportingAbort(*this, kEventMessages.one, [&] { ServerModule().SetEventAggr(eventId, ItemId()); });
    return ObjectInList(item_type::kEventList, eventId);
}

// Drag and drop.

bool TCustomAggrItem::AcceptsFolder(TDataTreeItem& folder) const {
    return folder.ItemType() == item_type::kAggr && &folder != this && folder.ParentItem() != this &&
           !IsAncestorOf(folder, *this);
}

bool TCustomAggrItem::AcceptsRows(TCustomAggrItem& from, const TStringList& rows) {
    TVelServerModule* const module = from.GetServerModule();
    if (module == nullptr) return false;
    TClientDataSet2& aggrs = module->DataSet("CFG_AGGRS");
    for (const TBookmark bookmark : RowBookmarks(rows)) {
        if (!aggrs.BookmarkValid(bookmark)) return false;
        aggrs.GotoBookmark(bookmark);
        TAggrItem* const folder = from.FindChildFolder(IntegerOf(aggrs, "AGGR_ID"));
        if (folder == nullptr || !AcceptsFolder(*folder)) return false;
    }
    return true;
}

void TCustomAggrItem::DragOver(TComponent& source, bool& accept) {
    TWorkbenchListItem::DragOver(source, accept);
    accept = false;
    if (auto* const item = dynamic_cast<TWorkbenchTreeItem*>(&source)) {
        if (item->GetProjectGUID() != GetProjectGUID()) return;
        switch (item->ItemType()) {
            case item_type::kAggr: accept = AcceptsFolder(*item); break;
            case item_type::kPoint:
            case item_type::kEvent:
            case item_type::kProgram:
            case item_type::kScheme: accept = true; break;
            default: break;
        }
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        auto* const shown = dynamic_cast<TWorkbenchTreeItem*>(grid->shown);
        if (shown == nullptr || shown->GetProjectGUID() != GetProjectGUID()) return;
        switch (shown->ItemType()) {
            case item_type::kAggrList:
            case item_type::kAggr: accept = AcceptsRows(dynamic_cast<TCustomAggrItem&>(*shown), grid->rows); break;
            case item_type::kPointList:
            case item_type::kEventList:
            case item_type::kProgramList:
            case item_type::kSchemeList: accept = true; break;
            default: break;
        }
    }
}

void TCustomAggrItem::DragDrop(TComponent& source) {
    TDataTreeItem* const root = GetItemSource() != nullptr ? GetItemSource()->GetRootItem() : nullptr;
    if (root != nullptr) root->BeginUpdate();
    const ScopeExit end{[&] {
        if (root != nullptr) root->EndUpdate();
    }};
    if (auto* const item = dynamic_cast<TWorkbenchTreeItem*>(&source)) {
        switch (item->ItemType()) {
            case item_type::kAggr: dynamic_cast<TAggrItem&>(*item).MoveTo(ItemId()); return;
            case item_type::kPoint: AddPoint(item->ItemId()); return;
            case item_type::kEvent: AddEvent(item->ItemId()); return;
            case item_type::kProgram: AddProgram(item->ItemId()); return;
            case item_type::kScheme: AddScheme(item->ItemId()); return;
            default: break;
        }
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        auto* const shown = dynamic_cast<TWorkbenchTreeItem*>(grid->shown);
        if (shown != nullptr && TakeRows(*shown, grid->rows)) return;
    }
    TWorkbenchListItem::DragDrop(source);
}

bool TCustomAggrItem::TakeRows(TWorkbenchTreeItem& shown, const TStringList& gridRows) {
    const std::int32_t kind = shown.ItemType();
    if (kind == item_type::kAggrList || kind == item_type::kAggr) {
        MoveFolders(gridRows);
        return true;
    }
    if (kind != item_type::kPointList && kind != item_type::kEventList && kind != item_type::kProgramList &&
        kind != item_type::kSchemeList) {
        return false;
    }
    const MessagePair& messages = kind == item_type::kPointList     ? kPointMessages
                                  : kind == item_type::kEventList   ? kEventMessages
                                  : kind == item_type::kProgramList ? kProgramMessages
                                                                    : kSchemeMessages;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    ReportingAbort(*this, messages.For(gridRows.Count()), [&] {
        // A node's program and scheme lists show rows of their bindings: the folder takes the programs and schemes
        // those rows name, not the rows that happen to stand at the same places of the object tables.
        TStringList rows = gridRows;
        if (auto* const programs = dynamic_cast<TProgramListItem*>(&shown)) programs->NodeRowsToProgramRows(rows);
        if (auto* const schemes = dynamic_cast<TSchemeListItem*>(&shown)) schemes->NodeRowsToSchemeRows(rows);
        const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
        switch (kind) {
            case item_type::kPointList: module.SetPointsAggr(bookmarks, ItemId()); break;
            case item_type::kEventList: module.SetEventsAggr(bookmarks, ItemId()); break;
            case item_type::kProgramList: module.SetProgramsAggr(bookmarks, ItemId()); break;
            default: module.SetSchemesAggr(bookmarks, ItemId()); break;
        }
    });
    return true;
}

void TCustomAggrItem::MoveFolders(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    if (bookmarks.empty()) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
    std::int32_t oldParent = 0;
    ReportingAbort(*this, kMoveMessages.For(bookmarks.size()), [&] {
        module.OpenProject("4.0.25", "4.0.7.299");
        try {
            for (std::size_t i = 0; i < bookmarks.size(); ++i) {
                aggrs.GotoBookmark(bookmarks[i]);
                if (i == 0) oldParent = IntegerOf(aggrs, "PARENT_ID");
                aggrs.Edit();
                aggrs.FieldByName("PARENT_ID").SetValue(ItemId());
                aggrs.Post();
            }
        } catch (...) {
            if (aggrs.IsEditing()) aggrs.Cancel();
            aggrs.CancelUpdates();
            throw;
        }
        ApplyOrCancel(aggrs);
    });
    NotifyChange(module, aggrs, kAggrMoved, -oldParent, 0);
    NotifyChange(module, aggrs, kAggrMoved, ItemId(), 0);
}

// Delete.

void TCustomAggrItem::DeleteItems(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    if (bookmarks.empty()) return;
    const std::string question = bookmarks.size() < 2 ? std::string{"Вы действительно хотите удалить папку?"_cp}
                                                      : Format("Вы действительно хотите удалить папки (%d шт.)?"_cp,
                                                               static_cast<int>(bookmarks.size()));
    if (AskYesNo(*this, question)) DeleteFolders(rows);
}

void TCustomAggrItem::DeleteFolders(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    if (bookmarks.empty()) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
    std::vector<std::int32_t> deleted;
    const bool done = Reporting(*this, kDeleteMessages.For(bookmarks.size()), [&] {
        try {
            for (const TBookmark& bookmark : bookmarks) {
                aggrs.GotoBookmark(bookmark);
                deleted.push_back(IntegerOf(aggrs, "AGGR_ID"));
                aggrs.Delete();
            }
        } catch (...) {
            aggrs.CancelUpdates();
            throw;
        }
        ApplyOrCancel(aggrs);
    });
    if (!done) return;
    for (const std::int32_t id : deleted) module.PurgeAggr(id);
    NotifyChange(module, aggrs, kAggrDeleted, ItemId(), 0);
}

// Menus.

TWorkbenchTreeModule::SubmenuFillers TCustomAggrItem::Fillers() {
    const TWorkbenchTreeModule::Target target = ItemTarget(*this);
    return {{"AddPoint1", [target](TMenuItem& head) { return TreeModule().BuildPointMenu(head, 0, target); }},
            {"AddEvent1", [target](TMenuItem& head) { return TreeModule().BuildEventMenu(head, 0, target); }},
            {"AddScheme1", [this, target](TMenuItem& head) {
                 TVelServerModule* const module = GetServerModule();
                 return module != nullptr && TreeModule().BuildTemplateMenu(head, *module, target);
             }}};
}

std::vector<TMenuItem> TCustomAggrItem::GetPopupMenu() {
    const TWorkbenchTreeModule::SubmenuFillers fillers = Fillers();
    std::vector<TMenuItem> items = ModulePopupMenu("AggrPopupMenu", fillers);
    for (const std::string_view name : {"AddPoint1", "AddEvent1"}) FillActionSubmenu(items, name, fillers.at(name));
    return items;
}

std::vector<TMenuItem> TCustomAggrItem::GetMainMenu(IDataTreeView* view) {
    const TWorkbenchTreeModule::SubmenuFillers fillers = Fillers();
    std::vector<TMenuItem> items = ModuleMainMenu("AggrMainMenu", view, fillers);
    for (const std::string_view name : {"AddPoint1", "AddEvent1"}) FillActionSubmenu(items, name, fillers.at(name));
    return items;
}

// The root.

TAggrListItem::TAggrListItem() {
    SetItemName("Ресурсы проекта"_cp);
    SetItemDescription(
        "Ресурсы проекта, сгруппированные по папкам пользователем (точки, программы, мнемосхемы, отчеты)"_cp);
    SetEmptyText("Нет папок в проекте. Щелкните здесь правой кнопкой мыши, чтобы создать новую папку."_cp);
    SetItemType(item_type::kAggrList);
    SetImageIndex(item_image::kAggrList);
}

bool TAggrListItem::GetVisible() const {
    TWorkbenchTreeSource* const tree = GetTreeSource();
    if (tree != nullptr && tree->GroupMode() == TProjectTreeGroupMode::gmTables) return false;
    return TCustomAggrItem::GetVisible();
}

// Points, programs, schemes and events in no folder are listed at the root, which then only lacks folders.
std::string TAggrListItem::GetEmptyText() const {
    const bool listsObjects = std::ranges::any_of(
        Items(), [](const TDataTreeItem* child) { return IsObjectListType(child->ItemType()) && child->GetVisible(); });
    if (listsObjects && !Error() && ItemsLoaded()) return std::string{kNoSubfoldersText};
    return TCustomAggrItem::GetEmptyText();
}

std::string TAggrListItem::GetFilterText() const {
    return "(PARENT_ID IS NULL) OR (PARENT_ID=0)";
}

// One folder.

TAggrItem::TAggrItem() {
    SetItemType(item_type::kAggr);
    SetImageIndex(item_image::kAggr);
    SetEmptyText(std::string{kNoSubfoldersText});
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::Delete, TDataTreeCapability::Rename, TDataTreeCapability::Duplicate,
          TDataTreeCapability::Cut, TDataTreeCapability::Copy, TDataTreeCapability::Drag}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

std::string TAggrItem::GetFilterText() const {
    return "PARENT_ID=" + std::to_string(ItemId());
}

void TAggrItem::AssignRecord(const TDataSet& row) {
    if (IntegerOf(row, "AGGR_ID") != ItemId()) return;
    BeginUpdate();
    const ScopeExit end{[this] { EndUpdate(); }};
    SetItemNo(IntegerOf(row, "AGGR_NO"));
    SetItemName(TextOf(row, "AGGR_NAME"));
}

void TAggrItem::MoveTo(std::int32_t parentId) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
    std::int32_t oldParent = 0;
    ReportingAbort(*this, kMoveMessages.one, [&] {
        module.OpenProject("4.0.25", "4.0.7.299");
        EditRow(aggrs, "AGGR_ID", ItemId(), kMissingFolder, [&](TDataSet& row) {
            oldParent = IntegerOf(row, "PARENT_ID");
            row.FieldByName("PARENT_ID").SetValue(parentId);
        });
    });
    const std::int32_t id = ItemId();
    NotifyChange(module, aggrs, kAggrMoved, -oldParent, id);
    NotifyChange(module, aggrs, kAggrMoved, parentId, id);
}

void TAggrItem::RenameItem(std::string_view newName) {
    ReportingAbort(*this, "Не удается переименовать папку:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
        EditRow(aggrs, "AGGR_ID", ItemId(), kMissingFolder,
                [&](TDataSet& row) { row.FieldByName("AGGR_NAME").SetValue(std::string{newName}); });
        NotifyChange(module, aggrs, kAggrChanged, 0, ItemId());
    });
}

void TAggrItem::DeleteItem() {
    if (AskYesNo(*this, std::string{"Вы действительно хотите удалить папку?"_cp})) DeleteFolder();
}

void TAggrItem::DeleteFolder() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& aggrs = module.DataSet("CFG_AGGRS");
    const std::int32_t id = ItemId();
    auto* const parent = dynamic_cast<TWorkbenchTreeItem*>(ParentItem());
    const std::int32_t parentId = parent != nullptr ? parent->ItemId() : 0;
    if (!Reporting(*this, kDeleteMessages.one, [&] { DeleteRow(aggrs, "AGGR_ID", id); })) return;
    module.PurgeAggr(id);
    NotifyChange(module, aggrs, kAggrDeleted, parentId, id);
}

void RegisterAggrBranch() {
    RegisterTreeItemClass(item_type::kAggrList, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TAggrListItem>(&parent);
    });
    RegisterAggrActions();
}

}  // namespace velmora
