#include "desktop/workbench/tree/points/point_items.h"

#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/scope_exit.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TPointListItem) {}
VELMORA_DESCRIBE(TPointsItem) {}
VELMORA_DESCRIBE(TPointItem) {}

namespace {

constexpr int kDevicesToNode = 135, kDeviceDuplicated = 137;
constexpr int kPointChanged = 141, kPointsAdded = 142, kPointsDeleted = 143, kPointsToNode = 144, kPointsToDevice = 145,
              kPointsIoType = 146, kPointsToFolder = 147;
constexpr int kAggrDeleted = 183, kAggrDuplicated = 185;

constexpr std::string_view kMissingPoint = "Точка не существует.\rВозможно, она удалена другим пользователем"_cp;
constexpr std::string_view kIoTypeNames[] = {"Входные"_cp, "Выходные"_cp, "Виртуальные"_cp, "Диагностические"_cp};
constexpr int kIoTypeCount = 4;
constexpr std::int32_t kTypedListImage = 16, kNodeListImage = 18, kProjectListImage = 36, kPlainPointImage = 37;
constexpr std::int32_t kInputDevice = 1;

std::string_view IoTypeName(std::int32_t ioType) {
    return ioType >= 1 && ioType <= kIoTypeCount ? kIoTypeNames[ioType - 1] : std::string_view{};
}

TDataTreeCapabilities ListCapabilities(TDataTreeCapabilities capabilities) {
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Paste, TDataTreeCapability::Print,
          TDataTreeCapability::Export, TDataTreeCapability::ItemsCount, TDataTreeCapability::Drop,
          TDataTreeCapability::DeleteItems, TDataTreeCapability::DuplicateItems, TDataTreeCapability::CutItems,
          TDataTreeCapability::CopyItems, TDataTreeCapability::DragItems}) {
        capabilities.Include(bit);
    }
    return capabilities;
}

}  // namespace

const NamedPointRows& NamedPointRowsOf(const ChangeNotice& notice, TClientDataSet2& points) {
    static struct {
        std::uint64_t batch = 0;
        const TDataSet* dataSet = nullptr;
        std::vector<std::int32_t> keys;
        NamedPointRows rows;
    } last;
    if (notice.batch != 0 && notice.batch == last.batch && &points == last.dataSet &&
        std::ranges::equal(notice.rows, last.keys)) {
        return last.rows;
    }
    last.batch = notice.batch;
    last.dataSet = &points;
    last.keys.assign(notice.rows.begin(), notice.rows.end());
    last.rows = {};
    for (const std::int32_t key : notice.rows) {
        NamedPointRow named{.key = key};
        std::optional<PointFields> fields;
        ForEachRowWith(points, "POINT_ID", key, [&](const TDataSet& row) {
            if (!fields || !fields->Reads(row)) fields.emplace(row);
            named.row = row.GetBookmark();
            named.nodeId = fields->Integer(PointFields::kNodeId);
            named.aggrId = fields->Integer(PointFields::kAggrId);
            named.ioType = fields->Integer(PointFields::kIoType);
            named.deviceId = fields->Integer(PointFields::kDeviceId);
        });
        last.rows.keys.insert(key);
        if (named.row) last.rows.devices.insert(named.deviceId);
        last.rows.rows.push_back(named);
    }
    return last.rows;
}

std::int32_t GetPointImageIndex(std::int32_t ioType, std::int32_t daType, std::int32_t fallback) {
    switch (daType) {
        case 1: return ioType + 37;
        case 2:
        case 4: return ioType + 41;
        case 3:
        case 5: return ioType + 45;
        case 6:
        case 7: return ioType + 49;
        default: return fallback;
    }
}

// Lists.

TPointListItem::TPointListItem() {
    SetItemName("Точки"_cp);
    SetItemType(item_type::kPointList);
    SetImageIndex(item_image::kPointList);
    SetCapabilities(ListCapabilities(GetCapabilities()));
    // The point lists are few, and each point is a child of several: holding their keys would cost every load an
    // entry a point and list, where visiting them costs a notice little.
    FollowEveryPointChange();
}

std::int32_t TPointListItem::NodeId() {
    TWorkbenchTreeItem* const node = GetNodeItem();
    return node != nullptr ? node->ItemId() : 0;
}

std::int32_t TPointListItem::AggrId(bool& inFolder) {
    TWorkbenchTreeItem* const folder = GetAggrItem();
    inFolder = folder != nullptr;
    return folder != nullptr ? folder->ItemId() : 0;
}

bool TPointListItem::ReportsLoadFailures() {
    bool inFolder = false;
    const std::int32_t aggr = AggrId(inFolder);
    return !inFolder || aggr == 0;
}

std::string TPointListItem::GetChildFilter() {
    bool inFolder = false;
    const std::int32_t aggr = AggrId(inFolder);
    std::string filter;
    if (GetNodeItem() != nullptr) {
        filter = "NOT (NODE_ID IS NULL) AND NODE_ID=" + std::to_string(NodeId());
    } else if (inFolder) {
        filter = aggr != 0 ? "NOT (AGGR_ID IS NULL) AND AGGR_ID=" + std::to_string(aggr)
                           : std::string{"(AGGR_ID IS NULL) OR (AGGR_ID=0)"};
    }
    if (ioType_ != 0) {
        if (!filter.empty()) filter += " AND ";
        filter += "IO_TYPE=" + std::to_string(ioType_);
    }
    return filter;
}

bool TPointListItem::CanCopy() const {
    return GetItemCount() > 0;
}

bool TPointListItem::CanPaste() const {
    if (!TWorkbenchListItem::CanPaste()) return false;
    auto* const module = const_cast<TPointListItem*>(this)->GetServerModule();
    return module != nullptr && module->ClipboardHasFormat(TransferKind::Point);
}

std::int32_t TPointListItem::GetImageIndex() const {
    auto* const self = const_cast<TPointListItem*>(this);
    if (ioType_ != 0) return kTypedListImage;
    if (self->GetNodeItem() != nullptr || self->GetAggrItem() != nullptr) return kNodeListImage;
    return kProjectListImage;
}

std::string TPointListItem::GetDisplayName() const {
    if (ioType_ != 0) return std::string{IoTypeName(ioType_)};
    return const_cast<TPointListItem*>(this)->GetNodeItem() != nullptr ? "Точки узла"_cp : "Точки"_cp;
}

std::string TPointListItem::GetCaption() const {
    auto* const self = const_cast<TPointListItem*>(this);
    std::string caption = GetProjectName() + " - ";
    if (TWorkbenchTreeItem* const folder = self->GetAggrItem()) caption += folder->ItemName() + " - ";
    if (TWorkbenchTreeItem* const node = self->GetNodeItem()) caption += node->ItemName() + " - ";
    caption += GetDisplayName();
    if (ioType_ != 0) caption += " точки"_cp;
    return caption;
}

std::string TPointListItem::GetItemDescription() const {
    auto* const self = const_cast<TPointListItem*>(this);
    if (ioType_ != 0) return GetDisplayName() + " точки"_cp;
    if (self->GetNodeItem() != nullptr) {
        return "Список точек узла, которые он изменяет и рассылает на другие узлы проекта"_cp;
    }
    if (self->GetAggrItem() != nullptr) return "Список точек папки"_cp;
    return "Все точки проекта"_cp;
}

std::string TPointListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (!ItemsLoaded()) return "Загрузка списка точек..."_cp;
    auto* const self = const_cast<TPointListItem*>(this);
    if (self->GetNodeItem() != nullptr) {
        return ioType_ != 0 ? "Нет точек этого типа, принадлежащих узлу. Щелкните здесь правой кнопкой мыши, чтобы "
                              "создать новую или добавить существующую точку."_cp
                            : "Нет точек, принадлежащих узлу. Щелкните здесь правой кнопкой мыши, чтобы создать новую "
                              "или добавить существующую точку."_cp;
    }
    if (self->GetAggrItem() != nullptr) {
        return "Нет точек в папке. Щелкните здесь правой кнопкой мыши, чтобы создать новую точку."_cp;
    }
    return ioType_ != 0 ? "Нет точек этого типа.  Щелкните здесь правой кнопкой мыши, чтобы создать новую точку."_cp
                        : "Нет точек в проекте. Щелкните здесь правой кнопкой мыши, чтобы создать новую точку."_cp;
}

bool TPointListItem::GetVisible() const {
    auto* const self = const_cast<TPointListItem*>(this);
    bool inFolder = false;
    self->AggrId(inFolder);
    if (inFolder && GetItemCount() == 0 && ItemsLoaded()) return false;
    return TWorkbenchListItem::GetVisible();
}

void TPointListItem::Changed(bool childItems) {
    bool inFolder = false;
    AggrId(inFolder);
    if (childItems && inFolder) {
        if (TWorkbenchTreeItem* const folder = GetAggrItem(); folder != nullptr && folder != this) {
            folder->Changed(true);
            return;
        }
    }
    TWorkbenchListItem::Changed(childItems);
}

TDataSet* TPointListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_POINTS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = GetChildFilter();
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(!filter.empty());
    return &view;
}

std::string_view TPointListItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка точек. %s."_cp;
}

ListLoadMessages TPointListItem::LoadMessages() const {
    if (!const_cast<TPointListItem*>(this)->ReportsLoadFailures()) return {};
    return {"Не удается загрузить список точек:\r\r%s."_cp, "Не удается обновить список точек:\r\r%s."_cp};
}

TPointListItem::Membership TPointListItem::ListMembership() {
    Membership membership;
    membership.aggr = AggrId(membership.inFolder);
    membership.nodeList = GetNodeItem() != nullptr;
    membership.nodeId = NodeId();
    return membership;
}

bool TPointListItem::Shows(std::int32_t aggrId, std::int32_t nodeId, std::int32_t ioType,
                           const Membership& membership) const {
    return (!membership.inFolder || aggrId == membership.aggr) &&
           (!membership.nodeList || nodeId == membership.nodeId) && (ioType_ == 0 || ioType == ioType_);
}

// Only the fields the list tests are read: a node's lists visit every row of the node.
bool TPointListItem::Shows(const PointFields& row, const Membership& membership) const {
    return (!membership.inFolder || row.Integer(PointFields::kAggrId) == membership.aggr) &&
           (!membership.nodeList || row.Integer(PointFields::kNodeId) == membership.nodeId) &&
           (ioType_ == 0 || row.Integer(PointFields::kIoType) == ioType_);
}

void TPointListItem::TakeRow(const PointFields& row, const Membership& membership) {
    if (!Shows(row, membership)) return;
    TPointItem* const point = Claim<TPointItem>(row.Integer(PointFields::kPointId));
    point->ReadRecord(row);
    point->SetLinkKind(membership.nodeList ? PointLinkKind::Node : PointLinkKind::Plain);
}

void TPointListItem::LoadRecords(TVelServerModule& module) {
    for (const std::string_view table :
         {"INF_EU_FORMATS", "INF_EU_UNITS", "CFG_NODES", "CFG_TIME_ZONE", "CFG_DEVICES", "CFG_POINTS"}) {
        module.RefreshDataSet(module.DataSet(table));
    }
    for (TDataTreeItem* const child : Items()) {
        if (child->ItemType() != item_type::kPoint) child->SetTag(0);  // the sub-lists stay
    }
    const Membership membership = ListMembership();
    // One pass over the rows of one data set: its fields are found once.
    std::optional<PointFields> fields;
    const auto take = [&](const TDataSet& rows) {
        if (!fields || !fields->Reads(rows)) fields.emplace(rows);
        TakeRow(*fields, membership);
    };
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    // A node's points come through the hash of NODE_ID, and those of its sub-lists through that of NODE_ID and
    // IO_TYPE: each list visits its own rows alone. So do a folder's through AGGR_ID, and the project's sub-lists
    // through IO_TYPE: only the project's own list reads all.
    if (membership.nodeList && ioType_ != 0) {
        return ForEachRowWith(points, "NODE_ID;IO_TYPE", VarArray{membership.nodeId, ioType_}, take);
    }
    if (membership.nodeList) return ForEachRowWith(points, "NODE_ID", membership.nodeId, take);
    if (membership.inFolder && membership.aggr != 0) return ForEachRowWith(points, "AGGR_ID", membership.aggr, take);
    if (!membership.inFolder && ioType_ != 0) return ForEachRowWith(points, "IO_TYPE", ioType_, take);
    TClientDataSet2 rows;
    rows.CloneCursor(points, /*reset=*/true);
    const std::string filter = GetChildFilter();
    rows.SetFilter(filter);
    rows.SetFiltered(!filter.empty());
    for (rows.First(); !rows.Eof(); rows.Next()) take(rows);
}

void TPointListItem::Reload(const ChangeNotice& notice) {
    const std::uint64_t batch = notice.batch;
    if (batch != 0 && batch == reloadedBatch_) return;
    TVelServerModule* const module = notice.rows.empty() ? nullptr : GetServerModule();
    TClientDataSet2* const points = module != nullptr ? &module->DataSet("CFG_POINTS") : nullptr;
    // The rows a change names are all it changed: reading just those leaves the list as reading all would.
    if (points != nullptr && notice.dataSet == points && points->Active() && ItemsLoaded() && !Error()) {
        if (batch != 0 && batch == keysBatch_ && std::ranges::equal(notice.rows, keysRead_)) return;
        // Only the rows the list shows or showed: the other lists of the project pass over a paste into one.
        const Membership membership = ListMembership();
        std::vector<std::int32_t> keys;
        std::vector<const NamedPointRow*> named;
        for (const NamedPointRow& row : NamedPointRowsOf(notice, *points).rows) {
            if ((row.row && Shows(row.aggrId, row.nodeId, row.ioType, membership)) ||
                FindChildById(row.key) != nullptr) {
                keys.push_back(row.key);
                named.push_back(&row);
            }
        }
        if (!keys.empty()) {
            const PointFields fields{*points};
            ReloadKeys(keys, item_type::kPoint, [&](std::size_t index) {
                if (!named[index]->row) return;
                points->GotoBookmark(*named[index]->row);
                TakeRow(fields, membership);
            });
        }
        keysBatch_ = batch;
        keysRead_.assign(notice.rows.begin(), notice.rows.end());
        return;
    }
    const bool loaded = ItemsLoaded() && !Error();
    LoadItems(false, true, false);
    reloadedBatch_ = loaded && ItemsLoaded() && !Error() ? batch : 0;
}

TPointItem* TPointListItem::FindPointChild(std::int32_t pointId, std::int32_t /*ioType*/) {
    if (!ItemsLoaded()) LoadItems(false, false, false);
    return dynamic_cast<TPointItem*>(FindChildById(pointId));
}

void TPointListItem::HandleChange(const ChangeNotice& notice) {
    const std::int32_t parent = notice.parentId;
    const std::int32_t id = notice.itemId;
    // Once a batch of notices: after the first the rows are read already.
    const auto reload = [this, &notice] { Reload(notice); };
    const auto freeChild = [this](std::int32_t pointId) {
        if (TWorkbenchTreeItem* const point = FindChildById(pointId);
            point != nullptr && point->ItemType() == item_type::kPoint) {
            ReleaseItem(*point);
        }
    };
    bool inFolder = false;
    const std::int32_t aggr = AggrId(inFolder);
    const bool nodeList = GetNodeItem() != nullptr;
    switch (notice.changeCode) {
        case kDevicesToNode:
            if (nodeList && std::abs(parent) == NodeId()) reload();
            break;
        case kDeviceDuplicated:
        case kAggrDuplicated:
            if (!inFolder) reload();
            break;
        case kPointChanged:
            if (id == 0) {
                reload();
                Changed(true);
            } else if (auto* const point = dynamic_cast<TPointItem*>(FindChildById(id));
                       point != nullptr && notice.dataSet != nullptr) {
                point->ReadRecord(*notice.dataSet);
                ResortItem(*point);
            }
            break;
        case kPointsAdded:
            if (id == 0) {
                reload();
            } else if (ItemsLoaded() && notice.dataSet != nullptr) {
                const TDataSet& rows = *notice.dataSet;
                if ((inFolder && IntegerOf(rows, "AGGR_ID") != aggr) ||
                    (nodeList && IntegerOf(rows, "NODE_ID") != NodeId()) ||
                    (ioType_ != 0 && IntegerOf(rows, "IO_TYPE") != ioType_)) {
                    break;
                }
                auto* point = dynamic_cast<TPointItem*>(FindChildById(id));
                if (point == nullptr) {
                    point = TDataTreeItem::Create<TPointItem>(this);
                    point->SetItemId(id);
                    point->SetLinkKind(nodeList ? PointLinkKind::Node : PointLinkKind::Plain);
                }
                point->ReadRecord(rows);
                ResortItem(*point);
            }
            break;
        case kPointsDeleted:
            if (id != 0) {
                freeChild(id);
            } else {
                reload();
            }
            break;
        case kPointsToNode:
            if (!nodeList) break;
            if (parent >= 0 || id == 0) {
                reload();
            } else if (-parent == NodeId()) {
                freeChild(id);
            }
            break;
        case kPointsIoType:
            if (parent < 0) {
                if (-parent == ioType_ && id != 0) freeChild(id);
            } else {
                reload();
            }
            break;
        case kPointsToFolder:
            if (!inFolder || std::abs(parent) != aggr) break;
            if (parent < 0 && id != 0) {
                freeChild(id);
            } else {
                reload();
            }
            break;
        case kAggrDeleted: reload(); break;
        default: break;
    }
}

// Menus.

namespace {

// The new-point submenu: the entries of the list's I/O type, or one a type.
void FillNewPointMenu(std::vector<TMenuItem>& items, std::int32_t ioType, TWorkbenchTreeItem& item) {
    TTreeAction* const newPoint = TreeModule().Action("AddPoint1");
    if (newPoint == nullptr) return;
    const auto entry =
        std::ranges::find_if(items, [&](const TMenuItem& menu) { return menu.caption == newPoint->Caption; });
    if (entry == items.end()) return;
    entry->onClick = nullptr;
    entry->items.clear();
    TreeModule().BuildPointMenu(*entry, ioType, ItemTarget(item));
}

}  // namespace

std::vector<TMenuItem> TPointListItem::GetPopupMenu() {
    std::vector<TMenuItem> items = ModulePopupMenu("PointsPopupMenu");
    FillNewPointMenu(items, ioType_, *this);
    return items;
}

std::vector<TMenuItem> TPointListItem::GetMainMenu(IDataTreeView* view) {
    std::vector<TMenuItem> items = ModuleMainMenu("PointListMainMenu", view);
    if (!items.empty()) FillNewPointMenu(items.front().items, ioType_, *this);
    return items;
}

// Copy, cut, delete, duplicate and paste.

FieldLines TPointListItem::CopyPointsToList(const TStringList& rows) {
    TVelServerModule& module = ServerModule();
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    FieldLines lines;
    module.WriteHeaderSection(TransferKind::Point, lines);
    lines.push_back("PointCount=" + std::to_string(rows.Count()));
    int number = 0;
    for (const TBookmark bookmark : RowBookmarks(rows)) {
        points.GotoBookmark(bookmark);
        module.WriteRecordSection(points, PayloadReader::Numbered("Point", ++number), lines);
    }
    return lines;
}

void TPointListItem::CopyToClipboard() {
    ReportingAbort(*this, "Не удается скопировать список точек в буфер обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2 rows;
        rows.CloneCursor(module.DataSet("CFG_POINTS"), true);
        const std::string filter = GetChildFilter();
        rows.SetFilter(filter);
        rows.SetFiltered(!filter.empty());
        TStringList bookmarks;
        for (rows.First(); !rows.Eof(); rows.Next()) bookmarks.Add(BookmarkToStr(rows.GetBookmark()));
        module.SetClipboardLines(TransferKind::Point, CopyPointsToList(bookmarks));
    });
}

void TPointListItem::CopyItems(const TStringList& rows) {
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается скопировать точку в буфер обмена:\r\r%s."_cp,
                           "Не удается скопировать точки в буфер обмена:\r\r%s."_cp),
                   [&] {
                       const WaitCursor wait;
                       ServerModule().SetClipboardLines(TransferKind::Point, CopyPointsToList(rows));
                   });
}

void TPointListItem::DeleteItems(const TStringList& rows) {
    const bool several = rows.Count() > 1;
    if (GetNodeItem() != nullptr) {
        const std::string question =
            (several ? Format("Вы действительно хотите удалить привязку точек (%d шт.)?"_cp, rows.Count())
                     : std::string{"Вы действительно хотите удалить привязку точки?"_cp}) +
            "\r\r" +
            (several ? Format("Удаление привязки не приведет к удалению точек. %s."_cp,
                              "Точки будут отключены от всех устройств ввода, их значения больше не будут "
                              "рассылаться на другие узлы"_cp)
                     : Format("Удаление привязки не приведет к удалению точки. %s."_cp,
                              "Точка будет отключена от всех устройств ввода, ее значение больше не будет рассылаться "
                              "на другие узлы"_cp));
        if (AskYesNo(*this, question)) RemoveFromNode(rows);
        return;
    }
    const std::string question = several ? Format("Вы действительно хотите удалить точки (%d шт.)?"_cp, rows.Count())
                                         : std::string{"Вы действительно хотите удалить точку?"_cp};
    if (AskYesNo(*this, question)) DeletePoints(rows);
}

void TPointListItem::CutItems(const TStringList& rows) {
    CopyItems(rows);
    if (GetNodeItem() != nullptr) {
        RemoveFromNode(rows);
    } else {
        DeletePoints(rows);
    }
}

void TPointListItem::RemoveFromNode(const TStringList& rows) {
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается удалить точку из списка точек узла:\r\r%s."_cp,
                           "Не удается удалить точки из списка точек узла:\r\r%s."_cp),
                   [&] {
                       const WaitCursor wait;
                       TVelServerModule& module = ServerModule();
                       TClientDataSet2& points = module.DataSet("CFG_POINTS");
                       UndoingOnFailure(points, [&] {
                           for (const TBookmark bookmark : RowBookmarks(rows)) {
                               points.GotoBookmark(bookmark);
                               points.Edit();
                               points.FieldByName("NODE_ID").Clear();
                               points.FieldByName("DEVICE_ID").Clear();
                               points.Post();
                           }
                           points.ApplyUpdates();
                       });
                       NotifyChange(module, points, kPointsToNode, -NodeId(), 0);
                   });
}

void TPointListItem::DeletePoints(const TStringList& rows) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    std::vector<std::int32_t> deleted;
    const bool done = Reporting(
        *this, ByCount(rows.Count(), "Не удается удалить точку:\r\r%s."_cp, "Не удается удалить точки:\r\r%s."_cp),
        [&] { deleted = DeleteRowsAt(points, rows, "POINT_ID"); });
    if (!done) return;
    for (const std::int32_t id : deleted) module.PurgePoint(id);
    NotifyChange(module, points, kPointsDeleted, 0, 0);
}

int TPointListItem::DuplicateItems(const TStringList& rows) {
    return ReportingAbort(
        *this,
        ByCount(rows.Count(), "Не удается дублировать точку:\r\r%s."_cp, "Не удается дублировать точки:\r\r%s."_cp),
        [&] {
            const WaitCursor wait;
            return PastePoints(CopyPointsToList(rows));
        });
}

void TPointListItem::PasteFromClipboard() {
    ReportingAbort(*this, "Не удается вставить точку из буфера обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        FieldLines lines;
        if (ServerModule().GetClipboardLines(lines)) PastePoints(lines);
    });
}

int TPointListItem::PastePoints(const FieldLines& lines) {
    const PayloadReader payload{lines};
    const int count = payload.Integer("Header", "PointCount", 0);
    if (count <= 0) return 0;
    TVelServerModule& module = ServerModule();
    module.OpenProject();
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    module.RefreshDataSet(points);
    const bool foreign = payload.Value("Header", "ProjectGUID") != GetProjectGUID();
    bool inFolder = false;
    const std::int32_t aggr = AggrId(inFolder);
    const bool nodeList = GetNodeItem() != nullptr;
    const std::int32_t nodeId = NodeId();
    std::vector<std::int32_t> ids;
    {
        ProjectTransaction transaction{module};
        ids = NewRecordIds(module, "PROC_NEW_POINT_ID", count);
        for (int i = 1; i <= count; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered("Point", i));
            if (foreign) {
                for (const std::string_view field : {"NODE_ID", "AGGR_ID", "DEVICE_ID"}) SetFieldLine(row, field, "0");
            }
            if (ioType_ != 0) SetFieldLine(row, "IO_TYPE", std::to_string(ioType_));
            if (nodeList) SetFieldLine(row, "NODE_ID", std::to_string(nodeId));
            if (inFolder && aggr != 0) SetFieldLine(row, "AGGR_ID", std::to_string(aggr));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "POINT_NO", "0");
            module.InsertPoint(ids[i - 1], row);
        }
        transaction.Apply(points);
        transaction.Commit();
    }
    const ChangeNoticeBatch batch{module.Callback()};
    NotifyChange(module, points, kPointsAdded, 0, 0, ids);
    NotifyChange(module, points, kPointsToNode, nodeList ? nodeId : 0, 0, ids);
    NotifyChange(module, points, kPointsToFolder, inFolder ? aggr : 0, 0, ids);
    return count;
}

// Putting points into a list.

TPointItem* TPointListItem::AddPoint(std::int32_t pointId) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    module.RefreshDataSet(points);
    bool inFolder = false;
    const std::int32_t aggr = AggrId(inFolder);
    if (inFolder) {
        ReportingAbort(*this, "Не удается переместить точку в папку:\r\r%s."_cp,
                       [&] { module.SetPointAggr(pointId, aggr); });
    }
    if (GetNodeItem() != nullptr) {
        const std::int32_t nodeId = NodeId();
        const bool typed = ioType_ != 0;
        ReportingAbort(*this,
                       typed ? "Не удается изменить тип ввода-вывода точки:\r\r%s."_cp
                             : "Не удается добавить точку в список точек узла:\r\r%s."_cp,
                       [&] {
                           if (!points.Locate("POINT_ID", pointId)) throw Exception{std::string{kMissingPoint}};
                           const std::int32_t oldNode = IntegerOf(points, "NODE_ID");
                           const std::int32_t oldDevice = IntegerOf(points, "DEVICE_ID");
                           const std::int32_t oldIoType = IntegerOf(points, "IO_TYPE");
                           const bool otherNode = oldNode != nodeId;
                           const bool otherType = typed && oldIoType != ioType_;
                           if (!otherNode && !otherType) return;
                           if (otherNode && oldDevice != 0 &&
                               !AskYesNo(*this,
                                         "Точка связана с устройством ввода. При переносе точки на другой узел "
                                         "эта привязка к устройству будет удалена.\r\rПродолжить?"_cp)) {
                               Abort();
                           }
                           EditRow(points, "POINT_ID", pointId, kMissingPoint, [&](TDataSet& row) {
                               if (otherType) row.FieldByName("IO_TYPE").SetValue(ioType_);
                               if (otherNode) {
                                   row.FieldByName("NODE_ID").SetValue(nodeId);
                                   row.FieldByName("DEVICE_ID").Clear();
                               }
                           });
                           NotifyChange(module, points, kPointChanged, 0, pointId);
                           if (otherType) {
                               NotifyChange(module, points, kPointsIoType, -oldIoType, pointId);
                               NotifyChange(module, points, kPointsIoType, ioType_, pointId);
                           }
                           if (otherNode) {
                               NotifyChange(module, points, kPointsToNode, -oldNode, pointId);
                               NotifyChange(module, points, kPointsToNode, nodeId, pointId);
                               if (oldDevice != 0) NotifyChange(module, points, kPointsToDevice, -oldDevice, pointId);
                           }
                       });
    } else if (ioType_ != 0) {
        ReportingAbort(*this, "Не удается изменить тип ввода-вывода точки:\r\r%s."_cp, [&] {
            if (!points.Locate("POINT_ID", pointId)) throw Exception{std::string{kMissingPoint}};
            const std::int32_t oldIoType = IntegerOf(points, "IO_TYPE");
            if (oldIoType == ioType_) return;
            EditRow(points, "POINT_ID", pointId, kMissingPoint,
                    [&](TDataSet& row) { row.FieldByName("IO_TYPE").SetValue(ioType_); });
            NotifyChange(module, points, kPointChanged, 0, pointId);
            NotifyChange(module, points, kPointsIoType, -oldIoType, pointId);
            NotifyChange(module, points, kPointsIoType, ioType_, pointId);
        });
    }
    return FindPointChild(pointId, ioType_);
}

void TPointListItem::AddPoints(const TStringList& rows) {
    if (rows.Empty()) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    bool inFolder = false;
    const std::int32_t aggr = AggrId(inFolder);
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    if (inFolder) {
        ReportingAbort(*this,
                       ByCount(rows.Count(), "Не удается переместить точку в папку:\r\r%s."_cp,
                               "Не удается переместить точки в папку:\r\r%s."_cp),
                       [&] { module.SetPointsAggr(bookmarks, aggr); });
    }
    const bool nodeList = GetNodeItem() != nullptr;
    if (!nodeList && ioType_ == 0) return;
    const std::int32_t nodeId = NodeId();
    const std::string_view failure =
        ioType_ != 0 ? ByCount(rows.Count(), "Не удается изменить тип ввода-вывода точки:\r\r%s."_cp,
                               "Не удается изменить тип ввода-вывода точек:\r\r%s."_cp)
                     : ByCount(rows.Count(), "Не удается добавить точку в список точек узла:\r\r%s."_cp,
                               "Не удается добавить точки в список точек узла:\r\r%s."_cp);
    ReportingAbort(*this, failure, [&] {
        bool asked = false;
        UndoingOnFailure(points, [&] {
            for (const TBookmark bookmark : bookmarks) {
                points.GotoBookmark(bookmark);
                const bool otherNode = nodeList && IntegerOf(points, "NODE_ID") != nodeId;
                if (otherNode && IntegerOf(points, "DEVICE_ID") != 0 && !asked) {
                    asked = true;
                    if (!AskYesNo(*this,
                                  "Одна или несколько точек связаны с устройством ввода. При переносе точек на "
                                  "другой узел эта привязка к устройствам будет удалена.\r\rПродолжить?"_cp)) {
                        Abort();
                    }
                }
                points.Edit();
                if (ioType_ != 0) points.FieldByName("IO_TYPE").SetValue(ioType_);
                if (otherNode) {
                    points.FieldByName("NODE_ID").SetValue(nodeId);
                    points.FieldByName("DEVICE_ID").Clear();
                }
                points.Post();
            }
            points.ApplyUpdates();
        });
        const ChangeNoticeBatch batch{module.Callback()};
        if (ioType_ != 0) NotifyChange(module, points, kPointsIoType, 0, 0);
        NotifyChange(module, points, kPointsToNode, 0, 0);
    });
}

TPointItem* TPointListItem::NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t pointId = ReportingAbort(*this, "Не удается создать точку:\r\r%s."_cp,
                                                [&] { return module.NewPoint(ioType, daType, name); });
    try {
        AddPoint(pointId);
    } catch (const std::exception&) {
        // The point stands in the project's list; failures of the link are left to the user.
    }
    return FindPointChild(pointId, ioType);
}

// Drops.

void TPointListItem::DragOver(TComponent& source, bool& accept) {
    TWorkbenchListItem::DragOver(source, accept);
    bool inFolder = false;
    AggrId(inFolder);
    if (GetNodeItem() == nullptr && !inFolder && ioType_ == 0) {
        accept = false;
        return;
    }
    if (auto* const point = dynamic_cast<TPointItem*>(&source)) {
        accept = point->GetProjectGUID() == GetProjectGUID();
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        auto* const list = dynamic_cast<TPointListItem*>(grid->shown);
        accept = list != nullptr && list != this && list->GetProjectGUID() == GetProjectGUID();
    }
}

void TPointListItem::DragDrop(TComponent& source) {
    TDataTreeItem* const root = GetItemSource() != nullptr ? GetItemSource()->GetRootItem() : nullptr;
    if (root != nullptr) root->BeginUpdate();
    const ScopeExit end{[&] {
        if (root != nullptr) root->EndUpdate();
    }};
    if (auto* const point = dynamic_cast<TPointItem*>(&source)) {
        AddPoint(point->ItemId());
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        AddPoints(grid->rows);
    }
}

// The list with sub-lists.

TPointsItem::TPointsItem() {
    SetItemType(item_type::kPoints);
}

int TPointsItem::GetItemsCount() const {
    const int count = TPointListItem::GetItemsCount();
    return count < 0 ? count : std::max(count - kIoTypeCount, 0);
}

int TPointsItem::CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const {
    // The lists of the I/O types first, in their order; then the points. The item type tells them apart cheaply.
    const bool firstList = a.ItemType() == item_type::kPointList, secondList = b.ItemType() == item_type::kPointList;
    if (firstList && secondList) {
        return static_cast<const TPointListItem&>(a).IoType() - static_cast<const TPointListItem&>(b).IoType();
    }
    if (firstList) return -1;
    if (secondList) return 1;
    return TPointListItem::CompareItems(a, b);
}

void TPointsItem::DragOver(TComponent& source, bool& accept) {
    TPointListItem::DragOver(source, accept);
    if (GetNodeItem() == nullptr) accept = false;
}

void TPointsItem::LoadRecords(TVelServerModule& module) {
    if (GetItemCount() == 0 || dynamic_cast<TPointListItem*>(GetItem(0)) == nullptr) {
        for (int ioType = 1; ioType <= kIoTypeCount; ++ioType) {
            TDataTreeItem::Create<TPointListItem>(this)->SetIoType(ioType);
        }
    }
    TPointListItem::LoadRecords(module);
}

TPointItem* TPointsItem::FindPointChild(std::int32_t pointId, std::int32_t ioType) {
    if (!ItemsLoaded()) LoadItems(false, false, false);
    for (TDataTreeItem* const child : Items()) {
        auto* const list = dynamic_cast<TPointListItem*>(child);
        if (list == nullptr || (ioType != 0 && list->IoType() != ioType)) continue;
        if (TPointItem* const point = list->FindPointChild(pointId, ioType)) return point;
    }
    return TPointListItem::FindPointChild(pointId, ioType);
}

// A point.

TPointItem::TPointItem() {
    SetItemType(item_type::kPoint);
    SetImageIndex(item_image::kPoint);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::Delete, TDataTreeCapability::Rename, TDataTreeCapability::Duplicate,
          TDataTreeCapability::Cut, TDataTreeCapability::Copy, TDataTreeCapability::Drag, TDataTreeCapability::GotoLink,
          TDataTreeCapability::ShowLink, TDataTreeCapability::ShowDescription}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

// The same for every point: a project of many thousands keeps one copy.
std::string TPointItem::GetEmptyText() const {
    return RowsEmptyText("Для просмотра подробных сведений о точке переключитесь в режим отображения таблицы."_cp);
}

bool TPointItem::CanGotoLink() const {
    return linkKind_ != PointLinkKind::Plain && TWorkbenchTreeItem::CanGotoLink();
}

bool TPointItem::CanShowLink() const {
    const TWorkbenchTreeSource* const source = GetTreeSource();
    return linkKind_ != PointLinkKind::Plain && source != nullptr && source->DataTree2() != nullptr &&
           TWorkbenchTreeItem::CanShowLink();
}

bool TPointItem::IsShownInTree() const {
    return dynamic_cast<const TPointsItem*>(ParentItem()) == nullptr && TWorkbenchTreeItem::IsShownInTree();
}

TDataTreeCapabilities TPointItem::GetCapabilities() const {
    TDataTreeCapabilities capabilities = TWorkbenchTreeItem::GetCapabilities();
    if (linkKind_ == PointLinkKind::Plain) {
        capabilities.Exclude(TDataTreeCapability::GotoLink);
        capabilities.Exclude(TDataTreeCapability::ShowLink);
    }
    return capabilities;
}

std::int32_t TPointItem::GetOverlayIndex() const {
    return linkKind_ != PointLinkKind::Plain ? 0 : -1;
}

std::int32_t TPointItem::GetImageIndex() const {
    return GetPointImageIndex(ioType_, daType_, kPlainPointImage);
}

TDataSet* TPointItem::GetDataSet() {
    TVelServerModule* const module = ConnectedServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_POINTS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = "POINT_ID=" + std::to_string(ItemId());
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

std::vector<TMenuItem> TPointItem::GetMainMenu(IDataTreeView* view) {
    auto* const parent = dynamic_cast<TWorkbenchTreeItem*>(ParentItem());
    return parent != nullptr ? parent->GetMainMenu(view) : std::vector<TMenuItem>{};
}

void TPointItem::ReadRecord(const PointFields& row) {
    if (row.Integer(PointFields::kPointId) != ItemId()) return;
    BeginUpdate();
    SetItemNo(row.Integer(PointFields::kPointNo));
    SetItemName(row.Text(PointFields::kPointName));
    SetItemDescription(row.Text(PointFields::kDescription));
    const std::int32_t ioType = row.Integer(PointFields::kIoType);
    const std::int32_t daType = row.Integer(PointFields::kDaType);
    const bool changed = ioType != ioType_ || daType != daType_;
    ioType_ = ioType;
    daType_ = daType;
    deviceId_ = row.Integer(PointFields::kDeviceId);
    if (changed) Changed(false);
    EndUpdate();
}

void TPointItem::CopyToClipboard() {
    ReportingAbort(*this, "Не удается скопировать точку в буфер обмена:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& points = module.DataSet("CFG_POINTS");
        if (!points.Locate("POINT_ID", ItemId())) throw Exception{std::string{kMissingPoint}};
        FieldLines lines;
        module.WriteHeaderSection(TransferKind::Point, lines);
        lines.push_back("PointCount=1");
        module.WriteRecordSection(points, "Point1", lines);
        module.SetClipboardLines(TransferKind::Point, lines);
    });
}

void TPointItem::DeleteItem() {
    std::string question;
    if (linkKind_ == PointLinkKind::Plain) {
        if (AskYesNo(*this, "Вы действительно хотите удалить точку?"_cp)) DeletePoint();
        return;
    }
    const std::string_view consequence =
        linkKind_ == PointLinkKind::Node
            ? "Точка будет отключена от всех устройств ввода, ее значение больше не будет рассылаться на другие узлы"_cp
            : "Точка больше не будет привязана к устройству"_cp;
    question = std::string{"Вы действительно хотите удалить привязку точки?"_cp} + "\r\r" +
               Format("Удаление привязки не приведет к удалению точки. %s."_cp, consequence);
    if (AskYesNo(*this, question)) RemoveLink();
}

void TPointItem::CutToClipboard() {
    CopyToClipboard();
    if (linkKind_ != PointLinkKind::Plain) {
        RemoveLink();
    } else {
        DeletePoint();
    }
}

void TPointItem::RemoveLink() {
    switch (linkKind_) {
        case PointLinkKind::Node: SetNode(0); break;
        case PointLinkKind::Input: SetDevice(0, 0); break;
        case PointLinkKind::Output:
            if (auto* const device = dynamic_cast<TDeviceItem*>(ParentItem())) device->SetOutputPoint(0, true);
            break;
        case PointLinkKind::Plain: break;
    }
}

void TPointItem::SetAggr(std::int32_t aggrId) {
    ReportingAbort(*this,
                   aggrId != 0 ? "Не удается переместить точку в папку:\r\r%s."_cp
                               : "Не удается удалить точку из папки:\r\r%s."_cp,
                   [&] { ServerModule().SetPointAggr(ItemId(), aggrId); });
}

void TPointItem::SetDevice(std::int32_t deviceId, std::int32_t nodeId) {
    ReportingAbort(*this,
                   deviceId != 0 ? "Не удается связать точку с устройством:\r\r%s."_cp
                                 : "Не удается удалить привязку точки к устройству:\r\r%s."_cp,
                   [&] { ServerModule().SetPointDevice(ItemId(), deviceId, nodeId); });
}

void TPointItem::SetNode(std::int32_t nodeId) {
    ReportingAbort(*this,
                   nodeId != 0 ? "Не удается добавить точку в список точек узла:\r\r%s."_cp
                               : "Не удается удалить точку из списка точек узла:\r\r%s."_cp,
                   [&] { ServerModule().SetPointNode(ItemId(), nodeId, /*force=*/true); });
}

void TPointItem::DeletePoint() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    const std::int32_t id = ItemId();
    if (!Reporting(*this, "Не удается удалить точку:\r\r%s."_cp, [&] { DeleteRow(points, "POINT_ID", id); })) return;
    module.PurgePoint(id);
    NotifyChange(module, points, kPointsDeleted, 0, id);
}

void TPointItem::Duplicate() {
    DuplicatePoint();
}

TPointItem* TPointItem::DuplicatePoint() {
    auto* const device = dynamic_cast<TDeviceItem*>(ParentItem());
    const bool output = device != nullptr && linkKind_ == PointLinkKind::Output;
    if (output && !AskYesNo(*this, Format("Точка вывода для устройства \"%s\" уже назначена. Одно устройство может "
                                          "быть связано только с одной точкой вывода.\r\rЗаменить существующую точку "
                                          "устройства новой?"_cp,
                                          device->GetDisplayName()))) {
        return nullptr;
    }
    TDataTreeItem* const parent = ParentItem();
    const std::int32_t copy = ReportingAbort(*this, "Не удается дублировать точку:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        return ServerModule().CopyPoint(0, 0, 0, ItemId());
    });
    if (output) device->SetOutputPoint(copy, false);
    if (auto* const list = dynamic_cast<TWorkbenchListItem*>(parent)) {
        if (auto* const devices = dynamic_cast<TCustomDeviceItem*>(parent)) {
            return dynamic_cast<TPointItem*>(devices->FindChild(item_type::kPoint, copy));
        }
        return dynamic_cast<TPointItem*>(list->FindChildById(copy));
    }
    return nullptr;
}

void TPointItem::RenameItem(std::string_view newName) {
    ReportingAbort(*this, "Не удается переименовать точку:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& points = module.DataSet("CFG_POINTS");
        EditRow(points, "POINT_ID", ItemId(), kMissingPoint,
                [&](TDataSet& row) { row.FieldByName("POINT_NAME").SetValue(std::string{newName}); });
        NotifyChange(module, points, kPointChanged, 0, ItemId());
    });
}

namespace {

// The child of that kind, loading the item's children first.
TDataTreeItem* LoadedChildOfType(TDataTreeItem& item, std::int32_t itemType) {
    item.LoadItems(false, false, false);
    for (TDataTreeItem* const child : item.Items()) {
        if (child->ItemType() == itemType) return child;
    }
    return nullptr;
}

}  // namespace

bool TPointItem::GotoLink(IDataTreeView* view) {
    if (view == nullptr) return false;
    const WaitCursor wait;
    TDataTreeItem* found = nullptr;
    if (TProjectItem* const project = GetProjectItem()) {
        if (TDataTreeItem* const resources = LoadedChildOfType(*project, item_type::kResources)) {
            if (auto* const points = dynamic_cast<TPointsItem*>(LoadedChildOfType(*resources, item_type::kPoints))) {
                found = points->FindPointChild(ItemId(), 0);
            }
        }
    }
    if (found == nullptr || !view->SelectItem(found)) {
        ShowMessage(*this, Format("Не удается найти точку \"%s\"."_cp, ItemName()), TMessageIcon::Warning);
        return false;
    }
    return true;
}

bool TPointItem::ShowLink(IDataTreeView* view) {
    TWorkbenchTreeSource* const source = GetTreeSource();
    if (source == nullptr) return false;
    ITreeViewBinding* const first = source->DataTree();
    ITreeViewBinding* const second = source->DataTree2();
    ITreeViewBinding* const other = first != nullptr && view == first->View() ? second : first;
    return other != nullptr && GotoLink(other->View());
}

void RegisterPointBranch() {
    RegisterTreeItemClass(item_type::kPoints, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TPointsItem>(&parent);
    });
    RegisterTreeItemClass(item_type::kPointList, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TPointListItem>(&parent);
    });
}

}  // namespace velmora
