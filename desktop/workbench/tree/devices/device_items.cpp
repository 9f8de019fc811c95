#include "desktop/workbench/tree/devices/device_items.h"

#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/devices/device_transfer.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/collation.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TCustomDeviceItem) {}
VELMORA_DESCRIBE(TDeviceListItem) {}
VELMORA_DESCRIBE(TDeviceItem) {}

namespace {

// The codes of the devices table; the moves are numbered apart from the other tables.
constexpr int kDeviceChanged = 131, kDevicesAdded = 132, kDevicesDeleted = 133, kOutputPointChanged = 134,
              kDevicesToNode = 135, kDevicesToParent = 136;
constexpr int kPointChanged = 141, kPointsDeleted = 143, kPointsToNode = 144, kPointsToDevice = 145;
constexpr int kAggrDeleted = 183;

constexpr std::string_view kMissingDevice = "Устройство не существует.\rВозможно, оно удалено другим пользователем"_cp;
constexpr std::int32_t kOutputDevice = 2;

std::int64_t ChildKey(std::int32_t itemType, std::int32_t id) {
    return (static_cast<std::int64_t>(itemType) << 32) | static_cast<std::uint32_t>(id);
}

// The items of a device branch compare names as the user's locale does.
int CompareNames(const TDataTreeItem& a, const TDataTreeItem& b) {
    return CompareText(a.GetDisplayName(), b.GetDisplayName());
}

// Without the locale's alphabet: Latin letters folded, every other byte by its code.
int CompareTextAscii(std::string_view a, std::string_view b) {
    const std::string left = ToUpperAscii(a), right = ToUpperAscii(b);
    return left < right ? -1 : (left == right ? 0 : 1);
}

int IndexOrder(const TDeviceItem& a, const TDeviceItem& b) {
    if (a.IndexType() == static_cast<std::int32_t>(DeviceIndexType::Number) && a.NIndex() != b.NIndex()) {
        return a.NIndex() < b.NIndex() ? -1 : 1;
    }
    return CompareNames(a, b);
}

// Orders the children that stand beside each other under a device, by the first one's rule.
int CompareInDevice(const TDeviceItem& a, const TDeviceItem& b, std::int32_t exclusive) {
    if (a.IoType() != b.IoType()) return a.IoType() < b.IoType() ? -1 : 1;
    switch (exclusive) {
        case 0:
        case 1:
        case 2: return CompareNames(a, b);
        case 3:
            if (a.HwType() == b.HwType()) return IndexOrder(a, b);
            return CompareTextAscii(a.GetDisplayName(), b.GetDisplayName());
        case 4:
        case 5: return IndexOrder(a, b);
        default: return 0;
    }
}

}  // namespace

std::function<bool()>& ShiftKeyHeldHook() {
    static std::function<bool()> hook;
    return hook;
}

// Lists and devices alike.

TCustomDeviceItem::TCustomDeviceItem() {
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Paste, TDataTreeCapability::Print,
          TDataTreeCapability::Export, TDataTreeCapability::ItemsCount, TDataTreeCapability::Drop,
          TDataTreeCapability::DeleteItems, TDataTreeCapability::DuplicateItems, TDataTreeCapability::CutItems,
          TDataTreeCapability::CopyItems, TDataTreeCapability::DragItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

std::int32_t TCustomDeviceItem::GetIeType() const {
    if (const auto* parent = dynamic_cast<const TCustomDeviceItem*>(ParentItem())) return parent->GetIeType();
    return ownIeType_;
}

std::int32_t TCustomDeviceItem::NodeId() {
    TWorkbenchTreeItem* const node = GetNodeItem();
    return node != nullptr ? node->ItemId() : 0;
}

bool TCustomDeviceItem::IsCatalogAllowed(std::int32_t addrId) {
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return false;
    TClientDataSet2& catalogue = module->DataSet("INF_DEVICES");
    if (!catalogue.Active()) return true;
    TClientDataSet2 rows;
    rows.CloneCursor(catalogue, /*reset=*/true);
    rows.SetFilter(GetCatalogFilter());
    rows.SetFiltered(true);
    return rows.Locate("ADDR_ID", addrId);
}

bool TCustomDeviceItem::IsBitRegisterItem() const {
    const auto* device = dynamic_cast<const TDeviceItem*>(this);
    if (device == nullptr) return false;
    const std::optional<int> width = device->RegisterWidth();
    return width && IsBitRegister(nIndex_, *width);
}

bool TCustomDeviceItem::CanDrag() const {
    return TWorkbenchListItem::CanDrag() && (state_ & kNoDragDrop) == 0;
}

bool TCustomDeviceItem::CanPaste() const {
    if (!TWorkbenchListItem::CanPaste()) return false;
    auto* const module = const_cast<TCustomDeviceItem*>(this)->GetServerModule();
    return module != nullptr && module->ClipboardHasFormat(DeviceTransferKind(GetIeType()));
}

bool TCustomDeviceItem::CanRename() const {
    return TWorkbenchListItem::CanRename() && indexType_ != 0 && (state_ & kNoRename) == 0;
}

TDataSet* TCustomDeviceItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_DEVICES").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = GetChildFilter();
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

std::string TCustomDeviceItem::DevicePath() const {
    std::string path = GetDisplayName();
    for (const TDataTreeItem* item = ParentItem(); dynamic_cast<const TDeviceItem*>(item) != nullptr;
         item = item->ParentItem()) {
        path = item->GetDisplayName() + " - " + path;
    }
    return path;
}

std::string TCustomDeviceItem::GetCaption() const {
    auto* const self = const_cast<TCustomDeviceItem*>(this);
    TWorkbenchTreeItem* const node = self->GetNodeItem();
    return GetProjectName() + " - " + (node != nullptr ? node->GetDisplayName() : std::string{}) + " - " + DevicePath();
}

std::string TCustomDeviceItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (!ItemsLoaded()) return "Загрузка списка устройств..."_cp;
    if (dynamic_cast<const TDeviceItem*>(this) != nullptr) {
        return "Нет вложенных устройств. Щелкните здесь правой кнопкой мыши, чтобы добавить устройство."_cp;
    }
    return GetIeType() == kIoDevices
               ? "Нет устройств ввода-вывода. Щелкните здесь правой кнопкой мыши, чтобы добавить устройство."_cp
               : "Нет серверов и устройств экспорта данных. Щелкните здесь правой кнопкой мыши, чтобы добавить "
                 "устройство."_cp;
}

std::string_view TCustomDeviceItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка устройств. %s."_cp;
}

int TCustomDeviceItem::CompareItems(const TDataTreeItem& a, const TDataTreeItem& b) const {
    const auto* first = dynamic_cast<const TDeviceItem*>(&a);
    const auto* second = dynamic_cast<const TDeviceItem*>(&b);
    if (first == nullptr || second == nullptr) {
        if (first != nullptr) return -1;
        if (second != nullptr) return 1;
        return TWorkbenchListItem::CompareItems(a, b);
    }
    if (dynamic_cast<const TDeviceItem*>(this) == nullptr) return CompareNames(a, b);
    return CompareInDevice(*first, *second, first->exclusive_);
}

void TCustomDeviceItem::RebuildChildIndex() const {
    if (childVersion_ == ChildrenVersion()) return;
    children_.clear();
    for (TDataTreeItem* const child : Items()) {
        if (auto* const item = dynamic_cast<TWorkbenchTreeItem*>(child)) {
            children_.emplace(ChildKey(item->ItemType(), item->ItemId()), item);
        }
    }
    childVersion_ = ChildrenVersion();
}

TWorkbenchTreeItem* TCustomDeviceItem::FindChild(std::int32_t itemType, std::int32_t id) const {
    RebuildChildIndex();
    const auto found = children_.find(ChildKey(itemType, id));
    return found != children_.end() ? found->second : nullptr;
}

void TCustomDeviceItem::IndexNewChild(TWorkbenchTreeItem& child, std::uint64_t version) {
    if (childVersion_ != version || child.ParentItem() != this) return;
    children_.emplace(ChildKey(child.ItemType(), child.ItemId()), &child);
    childVersion_ = ChildrenVersion();
}

void TCustomDeviceItem::FreeChild(std::int32_t itemType, std::int32_t id) {
    if (TWorkbenchTreeItem* const child = FindChild(itemType, id)) {
        children_.erase(ChildKey(itemType, id));
        ReleaseItem(*child);
    }
}

void TCustomDeviceItem::ReadCommonFields(const DeviceFields& row) {
    SetItemNo(row.Integer(DeviceFields::kDeviceNo));
    SetItemName(row.Text(DeviceFields::kDeviceName));
    SetItemDescription(row.Text(DeviceFields::kDescription));
    SetImageIndex(row.Integer(DeviceFields::kImageIndex));
    addrId_ = row.Integer(DeviceFields::kAddrId);
    const std::int32_t indexType = row.Integer(DeviceFields::kIndexType);
    const std::int32_t nIndex = row.Integer(DeviceFields::kNIndex);
    std::string sIndex = row.Text(DeviceFields::kSIndex);
    std::uint32_t state = 0;
    if (row.Integer(DeviceFields::kFRequired) != 0) state |= kRequired;
    if (row.Integer(DeviceFields::kFNoRename) != 0) state |= kNoRename;
    if (row.Integer(DeviceFields::kFNoDragDrop) != 0) state |= kNoDragDrop;
    if (row.Integer(DeviceFields::kFIoDisabled) != 0) state |= kIoDisabled;
    const bool repaint =
        indexType != indexType_ || nIndex != nIndex_ || sIndex != sIndex_ || ((state ^ state_) & kIoDisabled) != 0;
    indexType_ = indexType;
    nIndex_ = nIndex;
    sIndex_ = std::move(sIndex);
    state_ = state;
    outputPoint_ = row.Integer(DeviceFields::kPointId);
    autoIndex_ = row.Integer(DeviceFields::kFAutoindex);
    exclusive_ = row.Integer(DeviceFields::kFExclusive);
    if (repaint) Changed(false);
}

TWorkbenchTreeItem* TCustomDeviceItem::AddDeviceItem(const DeviceFields& rows) {
    if (rows.Integer(DeviceFields::kParentId) != ItemId()) return nullptr;
    if (dynamic_cast<TDeviceItem*>(this) == nullptr &&
        (rows.Integer(DeviceFields::kIeType) != GetIeType() || rows.Integer(DeviceFields::kNodeId) != NodeId())) {
        return nullptr;
    }
    const std::int32_t id = rows.Integer(DeviceFields::kDeviceId);
    auto* device = dynamic_cast<TDeviceItem*>(FindChild(item_type::kDevice, id));
    if (device == nullptr) {
        const std::uint64_t version = ChildrenVersion();
        device = TDataTreeItem::Create<TDeviceItem>(this);
        device->SetItemId(id);
        try {
            device->ReadRecord(rows);
        } catch (...) {
            device->Free();
            throw;
        }
        IndexNewChild(*device, version);
    } else {
        device->ReadRecord(rows);
    }
    device->SetTag(0);
    return device;
}

void TCustomDeviceItem::AddPointItem(const PointFields& rows) {
    const std::int32_t pointId = rows.Integer(PointFields::kPointId);
    const bool output = outputPoint_ != 0 && pointId == outputPoint_;
    if (rows.Integer(PointFields::kDeviceId) != ItemId() && !output) return;
    auto* point = dynamic_cast<TPointItem*>(FindChild(item_type::kPoint, pointId));
    if (point == nullptr) {
        const std::uint64_t version = ChildrenVersion();
        point = TDataTreeItem::Create<TPointItem>(this);
        point->SetItemId(pointId);
        point->ReadRecord(rows);
        point->SetLinkKind(output ? PointLinkKind::Output : PointLinkKind::Input);
        IndexNewChild(*point, version);
    } else {
        point->ReadRecord(rows);
    }
    point->SetTag(0);
}

void TCustomDeviceItem::LoadChildren(TVelServerModule& module) {
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    module.RefreshDataSet(module.DataSet("CFG_POINTS"));
    module.RefreshDataSet(module.DataSet("INF_DEVICES"));
    module.RefreshDataSet(devices);
    if (ItemId() != 0 && devices.Locate("DEVICE_ID", ItemId())) outputPoint_ = IntegerOf(devices, "POINT_ID");
    // A device's children through the hash of PARENT_ID, a list's through that of NODE_ID; AddDeviceItem keeps the
    // rows of the list's category at the top level.
    // One pass over the rows of one data set: its fields are found once.
    std::optional<DeviceFields> fields;
    const auto add = [&](TDataSet& row) {
        if (!fields || !fields->Reads(row)) fields.emplace(row);
        AddDeviceItem(*fields);
    };
    if (ItemId() != 0) {
        ForEachRowWith(devices, "PARENT_ID", ItemId(), add);
    } else {
        ForEachRowWith(devices, "NODE_ID", NodeId(), add);
    }
}

void TCustomDeviceItem::LoadItems(bool mode, bool reload, bool recursive) {
    if (reload && Error()) {
        SetError(false, {});
        return;
    }
    if (reload != ItemsLoaded()) return;
    BeginUpdate();
    const ScopeExit end{[&] { EndUpdate(); }};
    SetError(false, {});
    for (TDataTreeItem* const child : Items()) child->SetTag(1);
    const WaitCursor wait;
    TVelServerModule* const module = GetServerModule();
    try {
        if (module == nullptr) throw Exception{"Нет соединения с сервером проектов"_cp};
        LoadChildren(*module);
    } catch (const std::exception& error) {
        SetError(true, Format(LoadErrorFormat(), std::string{error.what()}));
        ReportFailure(*this,
                      reload ? "Не удается обновить список устройств:\r\r%s."_cp
                             : "Не удается загрузить список устройств:\r\r%s."_cp,
                      error);
        return;
    }
    if (dynamic_cast<TDeviceItem*>(this) != nullptr) {
        Reporting(*this, "Не удается загрузить список точек устройства:\r\r%s."_cp, [&] { LoadPoints(*module); });
    }
    for (TDataTreeItem* const child : std::vector{Items()}) {
        if (child->Tag() == 1) child->Free();
    }
    SortItems(false);
    TDataTreeItem::LoadItems(mode, reload, recursive);
}

void TCustomDeviceItem::LoadPoints(TVelServerModule& module) {
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    // Each pass may visit a clone of its own: its fields are found once a pass.
    const auto add = [&](std::string_view key, std::int32_t value) {
        std::optional<PointFields> fields;
        ForEachRowWith(points, key, value, [&](TDataSet& row) {
            if (!fields || !fields->Reads(row)) fields.emplace(row);
            AddPointItem(*fields);
        });
    };
    add("DEVICE_ID", ItemId());
    if (outputPoint_ != 0) add("POINT_ID", outputPoint_);
}

void TCustomDeviceItem::ReloadForPoints(const ChangeNotice& notice) {
    TVelServerModule* const module = notice.rows.empty() ? nullptr : GetServerModule();
    TClientDataSet2* const points = module != nullptr ? &module->DataSet("CFG_POINTS") : nullptr;
    if (points == nullptr || notice.dataSet != points || !points->Active() || !ItemsLoaded() || Error()) {
        return Reload();
    }
    if (notice.batch != 0 && notice.batch == pointsBatch_) return;
    pointsBatch_ = notice.batch;
    if (dynamic_cast<TDeviceItem*>(this) == nullptr) return;  // a list shows devices alone
    // Untouched unless a named row is or was one of its points.
    const NamedPointRows& named = NamedPointRowsOf(notice, *points);
    bool concerned = named.devices.contains(ItemId()) || (outputPoint_ != 0 && named.keys.contains(outputPoint_));
    for (const TDataTreeItem* const child : Items()) {
        if (concerned) break;
        concerned = child->ItemType() == item_type::kPoint && named.keys.contains(child->ItemId());
    }
    if (!concerned) return;
    BeginUpdate();
    const ScopeExit end{[&] { EndUpdate(); }};
    bool hadPoints = false;
    for (TDataTreeItem* const child : Items()) {
        if (child->ItemType() != item_type::kPoint) continue;
        child->SetTag(1);
        hadPoints = true;
    }
    const int count = GetItemCount();
    try {
        LoadPoints(*module);
    } catch (const std::exception&) {
        for (TDataTreeItem* const child : Items()) child->SetTag(0);
        pointsBatch_ = 0;
        return Reload();
    }
    bool changed = GetItemCount() != count;
    for (TDataTreeItem* const child : std::vector{Items()}) {
        if (child->ItemType() != item_type::kPoint || child->Tag() != 1) continue;
        child->Free();
        changed = true;
    }
    if (hadPoints || changed) SortItems(false);
}

void TCustomDeviceItem::HandleChange(const ChangeNotice& notice) {
    if (HandleDeviceChange(notice)) return;
    const std::int32_t parent = notice.parentId;
    const std::int32_t id = notice.itemId;
    switch (notice.changeCode) {
        case kDeviceChanged:
            if (id == 0) {
                Reload();
                Changed(true);
            } else if (auto* const device = dynamic_cast<TDeviceItem*>(FindChild(item_type::kDevice, id));
                       device != nullptr && notice.dataSet != nullptr) {
                device->ReadRecord(*notice.dataSet);
                ResortItem(*device);
            }
            break;
        case kDevicesAdded:
            if (parent != ItemId()) break;
            if (id == 0) {
                Reload();
            } else if (ItemsLoaded() && notice.dataSet != nullptr && AddDeviceItem(*notice.dataSet) != nullptr) {
                SortItems(false);
            }
            break;
        case kDevicesDeleted:
            if (parent != ItemId()) break;
            if (id != 0) {
                FreeChild(item_type::kDevice, id);
            } else {
                Reload();
            }
            break;
        case kDevicesToNode:
            if (ItemId() != 0) break;
            if (parent < 0 && id != 0) {
                FreeChild(item_type::kDevice, id);
            } else {
                Reload();
            }
            break;
        case kDevicesToParent:
            if (parent != 0 && std::abs(parent) != ItemId()) break;
            if (parent < 0 && id != 0) {
                FreeChild(item_type::kDevice, id);
            } else {
                Reload();
            }
            break;
        case kPointChanged:
            if (id == 0) {
                ReloadForPoints(notice);
            } else if (auto* const point = dynamic_cast<TPointItem*>(FindChild(item_type::kPoint, id));
                       point != nullptr && notice.dataSet != nullptr) {
                point->ReadRecord(*notice.dataSet);
                ResortItem(*point);
            }
            break;
        case kPointsDeleted:
            if (id != 0 && outputPoint_ == id) outputPoint_ = 0;
            if (id != 0) {
                FreeChild(item_type::kPoint, id);
            } else {
                ReloadForPoints(notice);
            }
            break;
        case kPointsToNode:
            if (parent > 0 || id == 0) {
                ReloadForPoints(notice);
            } else if (-parent == NodeId()) {
                FreeChild(item_type::kPoint, id);
            }
            break;
        case kPointsToDevice:
            if (std::abs(parent) != ItemId() || ItemId() == 0) break;
            if (parent > 0) {
                ReloadForPoints(notice);
            } else {
                FreeChild(item_type::kPoint, id);
            }
            break;
        case kAggrDeleted: Reload(); break;
        default: break;
    }
}

// Copy, cut, delete and paste of the children.

void TCustomDeviceItem::CopyDevices(const TStringList& rows) {
    TVelServerModule& module = ServerModule();
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    module.SetClipboardLines(DeviceTransferKind(GetIeType()), CopyDevicesToList(module, bookmarks, GetIeType()));
}

void TCustomDeviceItem::CopyItems(const TStringList& rows) {
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается скопировать устройство в буфер обмена:\r\r%s."_cp,
                           "Не удается скопировать устройства в буфер обмена:\r\r%s."_cp),
                   [&] {
                       const WaitCursor wait;
                       CopyDevices(rows);
                   });
}

void TCustomDeviceItem::DeleteDevices(const TStringList& rows) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    std::vector<std::int32_t> deleted;
    const bool done = Reporting(
        *this,
        ByCount(rows.Count(), "Не удается удалить устройство:\r\r%s."_cp, "Не удается удалить устройства:\r\r%s."_cp),
        [&] {
            UndoingOnFailure(devices, [&] {
                for (const TBookmark bookmark : RowBookmarks(rows)) {
                    devices.GotoBookmark(bookmark);
                    deleted.push_back(IntegerOf(devices, "DEVICE_ID"));
                    devices.Delete();
                }
                devices.ApplyUpdates();
            });
        });
    if (!done) return;
    for (const std::int32_t id : deleted) module.PurgeDevice(id);
    NotifyChange(module, devices, kDevicesDeleted, ItemId(), 0);
}

void TCustomDeviceItem::DeleteItems(const TStringList& rows) {
    const std::string question = rows.Count() < 2
                                     ? std::string{"Вы действительно хотите удалить устройство?"_cp}
                                     : Format("Вы действительно хотите удалить устройства (%d шт.)?"_cp, rows.Count());
    if (AskYesNo(*this, question)) DeleteDevices(rows);
}

void TCustomDeviceItem::CutItems(const TStringList& rows) {
    CopyItems(rows);
    DeleteDevices(rows);
}

int TCustomDeviceItem::DuplicateItems(const TStringList& rows) {
    return ReportingAbort(
        *this,
        ByCount(rows.Count(), "Не удается дублировать устройство:\r\r%s."_cp,
                "Не удается создать дублировать устройства:\r\r%s."_cp),
        [&] {
            const WaitCursor wait;
            TVelServerModule& module = ServerModule();
            const FieldLines lines = CopyDevicesToList(module, RowBookmarks(rows), GetIeType());
            DeviceTarget target{.nodeId = NodeId(),
                                .parentId = ItemId(),
                                .ieType = GetIeType(),
                                .displayName = GetDisplayName(),
                                .catalogAllowed = [this](std::int32_t addrId) { return IsCatalogAllowed(addrId); }};
            return PasteDevices(module, lines, target, [this](std::string_view pattern, const std::exception& error) {
                ReportFailure(*this, pattern, error);
            });
        });
}

void TCustomDeviceItem::PasteFromClipboard() {
    ReportingAbort(*this, "Не удается вставить устройство из буфера обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        FieldLines lines;
        if (!module.GetClipboardLines(lines)) return;
        DeviceTarget target{.nodeId = NodeId(),
                            .parentId = ItemId(),
                            .ieType = GetIeType(),
                            .displayName = GetDisplayName(),
                            .catalogAllowed = [this](std::int32_t addrId) { return IsCatalogAllowed(addrId); }};
        PasteDevices(module, lines, target, [this](std::string_view pattern, const std::exception& error) {
            ReportFailure(*this, pattern, error);
        });
    });
}

// Dragging devices.

namespace {

TDeviceItem* DraggedDevice(TComponent& source) {
    if (auto* const device = dynamic_cast<TDeviceItem*>(&source)) return device;
    if (const std::optional<GridDrag> grid = AsGridDrag(source)) return dynamic_cast<TDeviceItem*>(grid->selected);
    return nullptr;
}

}  // namespace

void TCustomDeviceItem::DragOver(TComponent& source, bool& accept) {
    TWorkbenchListItem::DragOver(source, accept);
    TDeviceItem* const device = DraggedDevice(source);
    if (device == nullptr) return;
    if (device->GetProjectGUID() != GetProjectGUID()) {
        accept = false;
        return;
    }
    accept = device != this && device->ParentItem() != this && !device->IsParentOf(this) &&
             device->GetIeType() == GetIeType() && IsCatalogAllowed(device->AddrId());
}

void TCustomDeviceItem::DragDrop(TComponent& source) {
    TDataTreeItem* const root = GetItemSource() != nullptr ? GetItemSource()->GetRootItem() : nullptr;
    if (root != nullptr) root->BeginUpdate();
    const ScopeExit end{[&] {
        if (root != nullptr) root->EndUpdate();
    }};
    if (auto* const device = dynamic_cast<TDeviceItem*>(&source)) {
        device->MoveTo(NodeId(), ItemId());
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source);
               grid && dynamic_cast<TDeviceItem*>(grid->selected) != nullptr) {
        ReportingAbort(*this,
                       ByCount(grid->rows.Count(), "Не удается переместить устройство:\r\r%s."_cp,
                               "Не удается переместить устройства:\r\r%s."_cp),
                       [&] { MoveDevices(ServerModule(), RowBookmarks(grid->rows), NodeId(), ItemId()); });
    }
}

// Menus.

// A list offers no points of its own: its new-point and link-point entries go.
void TCustomDeviceItem::FillMenu(std::vector<TMenuItem>& items) {
    for (const std::string_view name : {"AddPoint1", "LinkPoint1"}) {
        if (TTreeAction* const action = TreeModule().Action(name)) {
            std::erase_if(items, [&](const TMenuItem& item) { return item.caption == action->Caption; });
        }
    }
}

std::vector<TMenuItem> TCustomDeviceItem::GetPopupMenu() {
    TWorkbenchTreeModule::SubmenuFillers fillers{{"AddDevice1", [this](TMenuItem& head) {
                                                      TVelServerModule* const module = GetServerModule();
                                                      if (module == nullptr || IsBitRegisterItem()) return false;
                                                      return TreeModule().BuildDeviceMenu(
                                                          head, *module, GetCatalogOrder(), GetCatalogFilter(),
                                                          ItemTarget(*this));
                                                  }}};
    std::vector<TMenuItem> items = ModulePopupMenu("DevicesPopupMenu", fillers);
    FillMenu(items);
    return items;
}

std::vector<TMenuItem> TCustomDeviceItem::GetMainMenu(IDataTreeView* view) {
    TWorkbenchTreeModule::SubmenuFillers fillers{{"AddDevice1", [this](TMenuItem& head) {
                                                      TVelServerModule* const module = GetServerModule();
                                                      if (module == nullptr || IsBitRegisterItem()) return false;
                                                      return TreeModule().BuildDeviceMenu(
                                                          head, *module, GetCatalogOrder(), GetCatalogFilter(),
                                                          ItemTarget(*this));
                                                  }}};
    std::vector<TMenuItem> items = ModuleMainMenu("DevicesMainMenu", view, fillers);
    if (!items.empty()) FillMenu(items.front().items);
    return items;
}

// Editing a device.

void TCustomDeviceItem::SetIoDisabled(bool disabled) {
    ReportingAbort(
        *this, disabled ? "Не удается отключить устройство:\r\r%s."_cp : "Не удается включить устройство:\r\r%s."_cp,
        [&] {
            const WaitCursor wait;
            TVelServerModule& module = ServerModule();
            TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
            EditRow(devices, "DEVICE_ID", ItemId(), kMissingDevice,
                    [&](TDataSet& row) { row.FieldByName("F_IO_DISABLED").SetValue(disabled ? 1 : 0); });
            NotifyChange(module, devices, kDeviceChanged, 0, ItemId());
        });
}

TWorkbenchTreeItem* TCustomDeviceItem::AddNewDevice(std::int32_t addrId, const std::string& sIndex) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t nodeId = NodeId();
    std::int32_t taskId = 0;
    const std::int32_t deviceId = ReportingAbort(*this, "Не удается добавить новое устройство:\r\r%s."_cp, [&] {
        return module.NewDevice(addrId, nodeId, taskId, sIndex, ItemId(), GetIeType());
    });
    Reporting(*this, "Не удается добавить вложенные устройства для нового устройства:\r\r%s."_cp,
              [&] { module.AddDefaultDevices(addrId, nodeId, deviceId, GetIeType()); });
    if (taskId != 0) {
        Reporting(*this, "Не удается добавить задачу ввода-вывода для нового устройства:\r\r%s."_cp,
                  [&] { module.AddTask(taskId, nodeId); });
    }
    return FindChild(item_type::kDevice, deviceId);
}

std::string GetParentDeviceSIndex(const TWorkbenchTreeItem& item) {
    const auto* parent = dynamic_cast<const TCustomDeviceItem*>(item.ParentItem());
    return parent != nullptr ? parent->SIndex() : std::string{};
}

// A device list.

TDeviceListItem::TDeviceListItem() {
    SetItemType(item_type::kDeviceList);
}

std::string TDeviceListItem::GetDisplayName() const {
    return GetIeType() == kIoDevices ? "Устройства ввода-вывода"_cp : "Серверы и экспорт данных"_cp;
}

std::string TDeviceListItem::GetItemDescription() const {
    return GetIeType() == kIoDevices
               ? "Конфигурация подключенных к узлу устройств ввода-вывода и прочего оборудования"_cp
               : "Конфигурация серверов связи узла с вышестоящими системами сбора данных и управления"_cp;
}

std::int32_t TDeviceListItem::GetImageIndex() const {
    return GetIeType() == kIoDevices ? item_image::kIoDeviceList : item_image::kServerList;
}

std::string TDeviceListItem::GetChildFilter() const {
    auto* const self = const_cast<TDeviceListItem*>(this);
    return "NODE_ID=" + std::to_string(self->NodeId()) + " AND IE_TYPE=" + std::to_string(GetIeType()) +
           " AND (PARENT_ID IS NULL OR PARENT_ID=0)";
}

std::string TDeviceListItem::GetCatalogFilter() {
    return "ADDR_PARENT=NULL AND IE_TYPE=" + std::to_string(GetIeType());
}

std::string TDeviceListItem::GetCatalogOrder() const {
    return "IO_TYPE;HW_NAME;INDEX_TYPE;N_INDEX;DEVICE_NAME;S_INDEX";
}

// A device.

TDeviceItem::TDeviceItem() {
    SetItemType(item_type::kDevice);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::Delete, TDataTreeCapability::Rename, TDataTreeCapability::Duplicate,
          TDataTreeCapability::Cut, TDataTreeCapability::Copy, TDataTreeCapability::Drag}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

void TDeviceItem::ReadRecord(const DeviceFields& row) {
    if (row.Integer(DeviceFields::kDeviceId) != ItemId()) return;
    BeginUpdate();
    const ScopeExit end{[&] { EndUpdate(); }};
    ReadCommonFields(row);
    hwType_ = row.Integer(DeviceFields::kHwType);
    hwName_ = row.Text(DeviceFields::kHwName);
    ioType_ = row.Integer(DeviceFields::kIoType);
    ioDiag_ = row.Integer(DeviceFields::kIoDiag);
    daTypeIn_ = row.Integer(DeviceFields::kDaTypeIn);
    daTypeOut_ = row.Integer(DeviceFields::kDaTypeOut);
    daTypeVirt_ = row.Integer(DeviceFields::kDaTypeVirt);
    daTypeDiag_ = row.Integer(DeviceFields::kDaTypeDiag);
    daType_ = row.Integer(DeviceFields::kDaType);
    addrMode_ = CarriesRegisterWidth(hwType_) ? AddrModeOfOptions(row.Text(DeviceFields::kOptions)) : 0;
    if (IsBitRegisterItem()) {
        for (std::int32_t* type : {&daTypeIn_, &daTypeOut_, &daTypeVirt_}) {
            if (*type != 0) *type = 1;
        }
    }
}

std::optional<int> TDeviceItem::RegisterWidth() const {
    if (hwType_ != static_cast<std::int32_t>(DeviceHardware::Register)) return std::nullopt;
    const auto* parent = dynamic_cast<const TDeviceItem*>(ParentItem());
    return parent != nullptr ? parent->ChildRegisterWidth() : std::nullopt;
}

std::optional<int> TDeviceItem::ChildRegisterWidth() const {
    const TDeviceItem* carrier = this;
    if (hwType_ == static_cast<std::int32_t>(DeviceHardware::RegisterGroup)) {
        carrier = dynamic_cast<const TDeviceItem*>(ParentItem());
    }
    if (carrier == nullptr || !CarriesRegisterWidth(carrier->hwType_)) return std::nullopt;
    return RegisterAddressWidth(carrier->addrMode_);
}

int TDeviceItem::Depth() const {
    int depth = 1;
    for (const TDataTreeItem* item = ParentItem(); dynamic_cast<const TDeviceItem*>(item) != nullptr;
         item = item->ParentItem()) {
        ++depth;
    }
    return depth;
}

std::string TDeviceItem::GetDisplayName() const {
    return DeviceDisplayName({.deviceName = ItemName(),
                              .hwName = hwName_,
                              .indexType = indexType_,
                              .nIndex = nIndex_,
                              .sIndex = sIndex_,
                              .registerWidth = RegisterWidth()});
}

std::string TDeviceItem::GetItemName() const {
    return DeviceAddressText(
        {.indexType = indexType_, .nIndex = nIndex_, .sIndex = sIndex_, .registerWidth = RegisterWidth()});
}

std::int32_t TDeviceItem::GetImageIndex() const {
    return TCustomDeviceItem::GetImageIndex() + item_image::kFirstDevice;
}

std::int32_t TDeviceItem::GetOverlayIndex() const {
    return IoDisabled() ? 1 : -1;
}

std::string TDeviceItem::GetChildFilter() const {
    return "PARENT_ID=" + std::to_string(ItemId());
}

std::string TDeviceItem::GetCatalogFilter() {
    constexpr int kFlowComputerDepth = 2, kInterfaceDepth = 3;
    const int depth = Depth();
    if (hwType_ == static_cast<std::int32_t>(DeviceHardware::Rs485Interface) && depth > kInterfaceDepth) {
        return "ADDR_ID IS NULL";
    }
    std::string filter = "ADDR_PARENT=" + std::to_string(addrId_);
    if ((hwType_ == static_cast<std::int32_t>(DeviceHardware::FlowComputerA) ||
         hwType_ == static_cast<std::int32_t>(DeviceHardware::FlowComputerB)) &&
        depth > kFlowComputerDepth) {
        filter += " AND HW_TYPE<>" + std::to_string(static_cast<std::int32_t>(DeviceHardware::Rs485Interface));
    }
    return filter;
}

std::string TDeviceItem::GetCatalogOrder() const {
    return "IO_TYPE;HW_NAME;INDEX_TYPE;N_INDEX;DEVICE_NAME;S_INDEX";
}

bool TDeviceItem::HandleDeviceChange(const ChangeNotice& notice) {
    if (notice.changeCode != kOutputPointChanged || notice.itemId != ItemId()) return false;
    if (notice.dataSet != nullptr) ReadRecord(*notice.dataSet);
    if (notice.parentId > 0) {
        Reload();
    } else if (TWorkbenchTreeItem* const point = FindChild(item_type::kPoint, -notice.parentId)) {
        ReleaseItem(*point);
    }
    return true;
}

void TDeviceItem::FillMenu(std::vector<TMenuItem>& items) {
    TTreeAction* const newPoint = TreeModule().Action("AddPoint1");
    TTreeAction* const linkPoint = TreeModule().Action("LinkPoint1");
    const auto entry = std::ranges::find_if(
        items, [&](const TMenuItem& item) { return newPoint != nullptr && item.caption == newPoint->Caption; });
    if (entry == items.end()) return;
    entry->onClick = nullptr;
    entry->items.clear();
    const bool io = ioType_ != 0;
    const bool filled =
        TreeModule().BuildPointMenuByDevice(*entry, io ? daTypeIn_ : 0, ioDiag_ != 0 ? daTypeDiag_ : 0,
                                            io ? daTypeVirt_ : 0, io ? daTypeOut_ : 0, ItemTarget(*this));
    if (!filled || entry->items.empty()) {
        const std::string linkCaption = linkPoint != nullptr ? linkPoint->Caption : std::string{};
        std::erase_if(items, [&](const TMenuItem& item) {
            return item.caption == newPoint->Caption || (!linkCaption.empty() && item.caption == linkCaption);
        });
    }
}

void TDeviceItem::CopyToClipboard() {
    ReportingAbort(*this, "Не удается скопировать устройство в буфер обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
        if (!devices.Locate("DEVICE_ID", ItemId())) throw Exception{std::string{kMissingDevice}};
        const TBookmark self = devices.GetBookmark();
        module.SetClipboardLines(DeviceTransferKind(GetIeType()),
                                 CopyDevicesToList(module, std::span{&self, 1}, GetIeType()));
    });
}

void TDeviceItem::DeleteDevice() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
    const std::int32_t id = ItemId();
    const std::int32_t parent = ParentItem() != nullptr ? static_cast<TWorkbenchTreeItem*>(ParentItem())->ItemId() : 0;
    if (!Reporting(*this, "Не удается удалить устройство:\r\r%s."_cp, [&] { DeleteRow(devices, "DEVICE_ID", id); })) {
        return;
    }
    module.PurgeDevice(id);
    NotifyChange(module, devices, kDevicesDeleted, parent, id);
}

void TDeviceItem::DeleteItem() {
    if (AskYesNo(*this, "Вы действительно хотите удалить устройство?"_cp)) DeleteDevice();
}

void TDeviceItem::CutToClipboard() {
    CopyToClipboard();
    DeleteDevice();
}

void TDeviceItem::Duplicate() {
    const bool withPoints = ShiftKeyHeldHook() && ShiftKeyHeldHook()();
    ReportingAbort(*this, "Не удается дублировать устройство:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        DuplicateDevice(ServerModule(), ItemId(), withPoints);
    });
}

void TDeviceItem::RenameItem(std::string_view newName) {
    ReportingAbort(*this, "Не удается изменить номер устройства:\r\r%s."_cp, [&] {
        std::int32_t number = 0;
        if (indexType_ == static_cast<std::int32_t>(DeviceIndexType::Number)) {
            const std::optional<std::int32_t> parsed = TryStrToInt(Trim(newName));
            if (!parsed) {
                throw Exception{
                    Format("\"%s\" - недопустимое целое значение для номера устройства"_cp, std::string{newName})};
            }
            number = *parsed;
        }
        TVelServerModule& module = ServerModule();
        TClientDataSet2& devices = module.DataSet("CFG_DEVICES");
        EditRow(devices, "DEVICE_ID", ItemId(), kMissingDevice, [&](TDataSet& row) {
            row.FieldByName("N_INDEX").SetValue(number);
            row.FieldByName("S_INDEX").SetValue(std::string{newName});
        });
        NotifyChange(module, devices, kDeviceChanged, 0, ItemId());
    });
}

void TDeviceItem::MoveTo(std::int32_t nodeId, std::int32_t parentId) {
    ReportingAbort(*this, "Не удается переместить устройство:\r\r%s."_cp,
                   [&] { MoveDevice(ServerModule(), ItemId(), nodeId, parentId); });
}

// Points on a device.

namespace {

TPointItem* DraggedPoint(TComponent& source, bool& fromGrid, TStringList& rows) {
    if (auto* const point = dynamic_cast<TPointItem*>(&source)) return point;
    if (std::optional<GridDrag> grid = AsGridDrag(source)) {
        if (auto* const point = dynamic_cast<TPointItem*>(grid->selected)) {
            fromGrid = true;
            rows.Assign(grid->rows);
            return point;
        }
    }
    return nullptr;
}

}  // namespace

void TDeviceItem::DragOver(TComponent& source, bool& accept) {
    TCustomDeviceItem::DragOver(source, accept);
    if (accept) return;
    bool fromGrid = false;
    TStringList rows;
    TPointItem* const point = DraggedPoint(source, fromGrid, rows);
    if (point == nullptr || point->GetProjectGUID() != GetProjectGUID()) return;
    if (ioType_ == 0 && ioDiag_ == 0) return;
    accept = !fromGrid || ioType_ != kOutputDevice;
}

void TDeviceItem::DragDrop(TComponent& source) {
    bool fromGrid = false;
    TStringList rows;
    TPointItem* const point = DraggedPoint(source, fromGrid, rows);
    if (point == nullptr) return TCustomDeviceItem::DragDrop(source);
    TDataTreeItem* const root = GetItemSource() != nullptr ? GetItemSource()->GetRootItem() : nullptr;
    if (root != nullptr) root->BeginUpdate();
    const ScopeExit end{[&] {
        if (root != nullptr) root->EndUpdate();
    }};
    if (fromGrid) {
        LinkPoints(rows);
    } else if (ioType_ == kOutputDevice) {
        SetOutputPoint(point->ItemId(), true);
    } else {
        point->SetDevice(ItemId(), NodeId());
    }
}

bool TDeviceItem::ConfirmOutputReplace() {
    return AskYesNo(*this,
                    Format("Точка вывода для устройства \"%s\" уже назначена. Одно устройство может быть связано "
                           "только с одной точкой вывода.\r\rЗаменить существующую точку устройства новой?"_cp,
                           GetDisplayName()));
}

TPointItem* TDeviceItem::LinkPoint(std::int32_t pointId, bool ask) {
    if (ioType_ == kOutputDevice) return SetOutputPoint(pointId, ask);
    ReportingAbort(*this, "Не удается связать точку с устройством:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        ServerModule().SetPointDevice(pointId, ItemId(), NodeId());
    });
    return dynamic_cast<TPointItem*>(FindChild(item_type::kPoint, pointId));
}

void TDeviceItem::LinkPoints(const TStringList& rows) {
    if (rows.Empty() || ioType_ == kOutputDevice) return;
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается связать точку с устройством:\r\r%s."_cp,
                           "Не удается связать точки с устройством:\r\r%s."_cp),
                   [&] {
                       const WaitCursor wait;
                       TVelServerModule& module = ServerModule();
                       TClientDataSet2& points = module.DataSet("CFG_POINTS");
                       const std::int32_t nodeId = NodeId();
                       UndoingOnFailure(points, [&] {
                           for (const TBookmark bookmark : RowBookmarks(rows)) {
                               points.GotoBookmark(bookmark);
                               points.Edit();
                               points.FieldByName("NODE_ID").SetValue(nodeId);
                               points.FieldByName("DEVICE_ID").SetValue(ItemId());
                               points.Post();
                           }
                           points.ApplyUpdates();
                       });
                       NotifyChange(module, points, kPointsToDevice, ItemId(), 0);
                       NotifyChange(module, points, kPointsToNode, nodeId, 0);
                   });
}

TPointItem* TDeviceItem::SetOutputPoint(std::int32_t pointId, bool ask) {
    if (ask && pointId != 0 && outputPoint_ != 0 && outputPoint_ != pointId && !ConfirmOutputReplace()) return nullptr;
    TVelServerModule& module = ServerModule();
    const WaitCursor wait;
    if (pointId != 0) {
        ReportingAbort(*this, "Не удается добавить точку в список точек узла:\r\r%s."_cp,
                       [&] { module.SetPointNode(pointId, NodeId(), /*force=*/false); });
    }
    ReportingAbort(*this,
                   pointId != 0 ? "Не удается связать точку с устройством:\r\r%s."_cp
                                : "Не удается удалить связь точки с устройством:\r\r%s."_cp,
                   [&] { module.SetDevicePoint(ItemId(), pointId); });
    return dynamic_cast<TPointItem*>(FindChild(item_type::kPoint, pointId));
}

TPointItem* TDeviceItem::NewPoint(std::int32_t ioType, std::int32_t daType, const std::string& name) {
    if (ioType_ == kOutputDevice && outputPoint_ != 0 && !ConfirmOutputReplace()) return nullptr;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t pointId = ReportingAbort(*this, "Не удается создать новую точку:\r\r%s."_cp,
                                                [&] { return module.NewPoint(ioType, daType, name); });
    try {
        if (ioType_ == kOutputDevice) {
            module.SetPointNode(pointId, NodeId(), false);
            module.SetDevicePoint(ItemId(), pointId);
        } else {
            module.SetPointDevice(pointId, ItemId(), NodeId());
        }
    } catch (const std::exception&) {
        // The point stands in the project; the engineer links it by hand.
    }
    return dynamic_cast<TPointItem*>(FindChild(item_type::kPoint, pointId));
}

void RegisterDeviceBranch() {
    RegisterTreeItemClass(item_type::kDeviceList, [](TWorkbenchTreeItem& parent, int variant) -> TWorkbenchTreeItem* {
        auto* const list = TDataTreeItem::Create<TDeviceListItem>(&parent);
        list->SetIeType(variant == kServerDevices ? kServerDevices : kIoDevices);
        return list;
    });
}

}  // namespace velmora
