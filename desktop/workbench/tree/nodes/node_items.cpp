#include "desktop/workbench/tree/nodes/node_items.h"

#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/remote/net/hosts.h"

namespace velmora {

VELMORA_DESCRIBE(TNodeListItem) {}
VELMORA_DESCRIBE(TNodeItem) {}

namespace {

constexpr int kNodeChanged = TreeChangeCode(TreeTable::Nodes, TreeChange::Changed);
constexpr int kNodeAdded = TreeChangeCode(TreeTable::Nodes, TreeChange::Added);
constexpr int kNodeDeleted = TreeChangeCode(TreeTable::Nodes, TreeChange::Deleted);
constexpr std::string_view kMissingNode = "Узел не существует.\rВозможно, он удален другим пользователем"_cp;
constexpr std::int32_t kOtherNodeImage = 15;
constexpr std::int32_t kNodeTypeCount = 5;

// Which bit of the mask shows a folder of the node; 0 for a folder that is never shown.
std::uint16_t VisibilityBit(const TDataTreeItem& child) {
    switch (child.ItemType()) {
        case item_type::kDeviceList: {
            const auto* devices = dynamic_cast<const TCustomDeviceItem*>(&child);
            return devices != nullptr && devices->OwnIeType() == kIoDevices ? node_resource::kIoDevices
                                                                            : node_resource::kServers;
        }
        case item_type::kPoints: return node_resource::kPoints;
        case item_type::kEvents: return node_resource::kEvents;
        case item_type::kProgramList: return node_resource::kPrograms;
        case item_type::kTaskList: return node_resource::kTasks;
        case item_type::kSchemeList: return node_resource::kSchemes;
        case item_type::kArchiveList: return node_resource::kArchives;
        default: return 0;
    }
}

bool ShowsProjectTree(const TWorkbenchTreeItem& item) {
    const TWorkbenchTreeSource* const source = item.GetTreeSource();
    return source != nullptr && (source->RootType() == TProjectTreeRootType::rtSimple ||
                                 source->RootType() == TProjectTreeRootType::rtExpert);
}

}  // namespace

// The list.

TNodeListItem::TNodeListItem() {
    SetItemName("Узлы системы"_cp);
    SetItemDescription(
        "Узлы системы управления (контроллеры, АРМ, архивные серверы, серверы данных) и используемые ими ресурсы "
        "проекта"_cp);
    SetItemType(item_type::kNodeList);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Print, TDataTreeCapability::Export,
          TDataTreeCapability::ItemsCount, TDataTreeCapability::DeleteItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
    SetImageIndex(item_image::kNodeList);
}

TDataSet* TNodeListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_NODES").GetDetailDataSet(TClientDataSet2::kViewDetail);
    view.SetFiltered(false);
    return &view;
}

std::string TNodeListItem::GetCaption() const {
    return GetProjectName() + " - " + GetDisplayName();
}

std::string TNodeListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    return ItemsLoaded() ? "Нет узлов в проекте. Щелкните здесь правой кнопкой мыши, чтобы создать новый узел."_cp
                         : "Загрузка списка узлов..."_cp;
}

std::string_view TNodeListItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка узлов. %s."_cp;
}

ListLoadMessages TNodeListItem::LoadMessages() const {
    return {"Не удается загрузить список узлов проекта:\r\r%s."_cp,
            "Не удается обновить список узлов проекта:\r\r%s."_cp};
}

TWorkbenchTreeModule::SubmenuFillers TNodeListItem::Fillers() {
    return {{"AddNode1", [this](TMenuItem& head) {
                 TVelServerModule* const module = GetServerModule();
                 return module != nullptr && TreeModule().BuildNodeMenu(head, *module, ItemTarget(*this));
             }}};
}

std::vector<TMenuItem> TNodeListItem::GetPopupMenu() {
    return ModulePopupMenu("NodesPopupMenu", Fillers());
}

std::vector<TMenuItem> TNodeListItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("NodesMainMenu", view, Fillers());
}

void TNodeListItem::LoadRecords(TVelServerModule& module) {
    module.RefreshDataSet(module.DataSet("INF_NODES"));
    TClientDataSet2& nodes = module.DataSet("CFG_NODES");
    module.RefreshDataSet(nodes);
    for (nodes.First(); !nodes.Eof(); nodes.Next()) {
        Claim<TNodeItem>(nodes.FieldByName("NODE_ID").AsInteger())->Assign(nodes);
    }
}

TNodeItem* TNodeListItem::FindOrAddNode(TDataSet& rows) {
    const std::int32_t id = IntegerOf(rows, "NODE_ID");
    auto* node = dynamic_cast<TNodeItem*>(FindChildById(id));
    if (node == nullptr) {
        node = TDataTreeItem::Create<TNodeItem>(this);
        node->SetItemId(id);
    }
    node->Assign(rows);
    return node;
}

TNodeItem* TNodeListItem::NewNode(std::int32_t nodeType, std::int32_t nodeOs, const std::string& name) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t nodeId = ReportingAbort(*this, "Не удается создать узел:\r\r%s."_cp,
                                               [&] { return module.NewNode(nodeType, nodeOs, name); });
    Reporting(*this, "Не удается добавить задачи по умолчанию для нового узла:\r\r%s."_cp,
              [&] { module.AddNodeTypeTasks(nodeId, nodeType); });
    return dynamic_cast<TNodeItem*>(FindChildById(nodeId));
}

void TNodeListItem::DeleteItems(const TStringList& rows) {
    DeleteNodes(rows);
}

void TNodeListItem::DeleteNodes(const TStringList& rows) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& nodes = module.DataSet("CFG_NODES");
    std::vector<std::int32_t> deleted;
    const bool done = Reporting(
        *this, ByCount(rows.Count(), "Не удается удалить узел:\r\r%s."_cp, "Не удается удалить узлы:\r\r%s."_cp),
        [&] { deleted = DeleteRowsAt(nodes, rows, "NODE_ID"); });
    if (!done) return;
    for (const std::int32_t id : deleted) module.PurgeNode(id);
    NotifyChange(module, nodes, kNodeDeleted, 0, 0);
}

void TNodeListItem::HandleChange(const ChangeNotice& notice) {
    if (notice.dataSet == nullptr) return;
    switch (notice.changeCode) {
        case kNodeChanged:
            if (notice.itemId == 0) {
                LoadItems(false, true, false);
                Changed(true);
            } else if (auto* const node = dynamic_cast<TNodeItem*>(FindChildById(notice.itemId))) {
                node->Assign(*notice.dataSet);
                ResortItem(*node);
            }
            break;
        case kNodeAdded:
            if (ItemsLoaded()) {
                FindOrAddNode(*notice.dataSet);
                SortItems(false);
            }
            break;
        case kNodeDeleted:
            if (notice.itemId == 0) {
                LoadItems(false, true, false);
            } else if (TWorkbenchTreeItem* const node = FindChildById(notice.itemId)) {
                ReleaseItem(*node);
            }
            break;
        default: break;
    }
}

// A node.

TNodeItem::TNodeItem() {
    SetItemType(item_type::kNode);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit : {TDataTreeCapability::HasChildren, TDataTreeCapability::Delete,
                                          TDataTreeCapability::Rename, TDataTreeCapability::KeepOrder}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

std::int32_t TNodeItem::GetImageIndex() const {
    return nodeType_ >= 1 && nodeType_ <= kNodeTypeCount ? item_image::kFirstNode + nodeType_ - 1 : kOtherNodeImage;
}

bool TNodeItem::HasChildren() const {
    const TWorkbenchTreeSource* const source = GetTreeSource();
    return TWorkbenchTreeItem::HasChildren() &&
           (source == nullptr || source->RootType() != TProjectTreeRootType::rtBrowseNode);
}

std::vector<TMenuItem> TNodeItem::GetPopupMenu() {
    return ModulePopupMenu("NodePopupMenu");
}

std::vector<TMenuItem> TNodeItem::GetMainMenu(IDataTreeView* view) {
    TWorkbenchTreeModule::SubmenuFillers fillers;
    if (auto* const list = dynamic_cast<TNodeListItem*>(ParentItem())) {
        fillers.emplace("AddNode1", [this](TMenuItem& head) {
            TVelServerModule* const module = GetServerModule();
            return module != nullptr && TreeModule().BuildNodeMenu(head, *module, ItemTarget(*this));
        });
    }
    return ModuleMainMenu("NodeMainMenu", view, fillers);
}

void TNodeItem::ApplyVisibility() {
    if (!ShowsProjectTree(*this)) return;
    for (TDataTreeItem* const child : Items()) {
        const std::uint16_t bit = VisibilityBit(*child);
        child->SetVisible(bit != 0 && (resources_ & bit) != 0);
    }
}

void TNodeItem::LoadItems(bool mode, bool reload, bool recursive) {
    if (reload != ItemsLoaded()) return;
    BeginUpdate();
    try {
        if (!reload && GetItemCount() == 0) {
            if (TWorkbenchTreeSource* const source = GetTreeSource()) source->CreateFixedChildren(*this);
        }
        ApplyVisibility();
        TWorkbenchTreeItem::LoadItems(mode, reload, recursive);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNodeItem::Assign(TDataSet& rows) {
    if (IntegerOf(rows, "NODE_ID") != ItemId()) return;
    BeginUpdate();
    SetItemNo(IntegerOf(rows, "NODE_NO"));
    SetItemName(TextOf(rows, "NODE_NAME"));
    if (const std::int32_t type = IntegerOf(rows, "NODE_TYPE"); type != nodeType_) {
        nodeType_ = type;
        Changed(false);
    }
    nodeOs_ = IntegerOf(rows, "NODE_OS");
    SetResources(static_cast<std::uint16_t>(IntegerOf(rows, "RESOURCES")));
    constexpr std::string_view kAddressFields[] = {"TCP_A1", "TCP_A2", "TCP_B1", "TCP_B2"};
    for (std::size_t i = 0; i < addresses_.size(); ++i) addresses_[i] = TextOf(rows, kAddressFields[i]);
    EndUpdate();
}

void TNodeItem::SetResources(std::uint16_t mask) {
    if (mask == resources_) return;
    resources_ = mask;
    TDataTreeItem* const parent = ParentItem();
    if (parent == nullptr) return;
    parent->BeginUpdate();
    if (ItemsLoaded()) LoadItems(false, true, false);
    parent->Changed(true);
    parent->EndUpdate();
}

void TNodeItem::ChangeResources(std::int32_t mask) {
    ReportingAbort(*this, "Не удается изменить видимость ресурсов узла:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2& nodes = module.DataSet("CFG_NODES");
        if (!nodes.Locate("NODE_ID", ItemId())) throw Exception{std::string{kMissingNode}};
        if (mask == node_resource::kDefaults) {
            TClientDataSet2& kinds = module.DataSet("INF_NODES");
            module.RefreshDataSet(kinds);
            if (kinds.Locate("NODE_TYPE;NODE_OS", Variant{VarArray{nodeType_, nodeOs_}})) {
                mask = static_cast<std::uint16_t>(IntegerOf(kinds, "RESOURCES"));
            }
        }
        if (mask != resources_) {
            EditRow(nodes, "NODE_ID", ItemId(), kMissingNode,
                    [&](TDataSet& row) { row.FieldByName("RESOURCES").SetValue(static_cast<std::int16_t>(mask)); });
        }
        NotifyChange(module, nodes, kNodeChanged, 0, ItemId());
    });
}

void TNodeItem::DeleteItem() {
    if (!AskYesNo(*this, Format("Вы действительно ходите удалить узел \"%s\"?"_cp, GetDisplayName()))) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& nodes = module.DataSet("CFG_NODES");
    const std::int32_t id = ItemId();
    if (!Reporting(*this, "Не удается удалить узел:\r\r%s."_cp, [&] { DeleteRow(nodes, "NODE_ID", id); })) return;
    module.PurgeNode(id);
    NotifyChange(module, nodes, kNodeDeleted, 0, id);
}

void TNodeItem::RenameItem(std::string_view newName) {
    ReportingAbort(*this, "Не удается переименовать узел:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& nodes = module.DataSet("CFG_NODES");
        EditRow(nodes, "NODE_ID", ItemId(), kMissingNode,
                [&](TDataSet& row) { row.FieldByName("NODE_NAME").SetValue(std::string{newName}); });
        NotifyChange(module, nodes, kNodeChanged, 0, ItemId());
    });
}

// Starting the runtime.

NodeLaunchInfo TNodeItem::LaunchInfo() {
    return {.serverName = GetServerName(),
            .projectGuid = GetProjectGUID(),
            .projectName = GetProjectName(),
            .nodeId = ItemId(),
            .nodeName = ItemName(),
            .addresses = addresses_};
}

NodeAddressCheck TNodeItem::IsOnThisComputer() {
    return CheckNodeAddresses(LaunchInfo(), [](std::string_view address) { return IsLocalAddress(address); });
}

namespace {

void RequireRuntime() {
    if (!RuntimeInstalled()) {
        throw Exception{
            "Cреда исполнения не установлена. Установите среду исполнения Велмора-САУ с помощью программы установки и "
            "попытайтесь снова"_cp};
    }
}

}  // namespace

bool TNodeItem::ConfirmForeignComputer(std::string_view lastQuestion) {
    const NodeAddressCheck check = IsOnThisComputer();
    if (check.onThisComputer) return true;
    return AskYesNo(*this, Format("Узел \"%s\" должен запускаться на компьютере с IP-адресом \"%s\"."_cp,
                                  GetDisplayName(), check.remoteAddress) +
                               " " + "Запуск узла на этом компьютере может нарушить работу других узлов проекта."_cp +
                               "\r\r" + Format(lastQuestion, GetDisplayName()));
}

void TNodeItem::StartRuntime() {
    running_ = NodeRunsHere(GetProjectGUID(), ItemId());
    if (running_) {
        ShowMessage(
            *this,
            Format("Узел \"%s\" проекта \"%s\" уже запущен на этом компьютере."_cp, ItemName(), GetProjectName()),
            TMessageIcon::Warning);
        return;
    }
    ReportingAbort(*this, "Не удается запустить узел:\r\r%s."_cp, [&] {
        RequireRuntime();
        if (!ConfirmForeignComputer("Вы действительно хотите запустить узел \"%s\" на этом компьютере?"_cp)) return;
        TVelServerModule* const module = GetServerModule();
        if (module != nullptr && module->HasConfigChanges(false) &&
            !AskYesNo(*this,
                      Format("В проекте \"%s\" обнаружены изменения. После запуска узла не забудьте загрузить на "
                             "него новую конфигурацию с помощью команды \"Загрузить конфигурацию на узлы\" из "
                             "меню \"Проект\".\r\rПродолжить запуск?"_cp,
                             GetProjectName()))) {
            return;
        }
        StartNodeProcess(NodeStartCommand(LaunchInfo()));
    });
}

void TNodeItem::SetStartup() {
    ReportingAbort(*this, "Не удается добавить узел в автозапуск:\r\r%s."_cp, [&] {
        RequireRuntime();
        if (!ConfirmForeignComputer(
                "Вы действительно хотите запускать узел \"%s\" при входе в систему на этом компьютере?"_cp)) {
            return;
        }
        AddNodeToStartup(LaunchInfo());
    });
}

bool TNodeItem::IsStartup() {
    return NodeInStartup(LaunchInfo());
}

void TNodeItem::RemoveStartup() {
    ReportingAbort(*this, "Не удается уздалить узел из автозапуска:\r\r%s."_cp,
                   [&] { RemoveNodeFromStartup(LaunchInfo()); });
}

void TNodeItem::CreateShortcut() {
    ReportingAbort(*this, "Не удается создать ярлык для запуска узла:\r\r%s."_cp, [&] {
        RequireRuntime();
        CreateNodeShortcut(LaunchInfo());
    });
}

void RegisterNodeBranch() {
    RegisterTreeItemClass(item_type::kNodeList, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TNodeListItem>(&parent);
    });
}

}  // namespace velmora
