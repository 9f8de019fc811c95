#include "desktop/workbench/tree/archives/archive_items.h"

#include <cstring>
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/source/tree_source.h"

#include "core/install/folders.h"
#include "platform/base/exception_handler.h"
#include "platform/base/scope_exit.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"

namespace velmora {

VELMORA_DESCRIBE(TArchiveListItem) {}
VELMORA_DESCRIBE(TArchiveItem) {}

namespace {

constexpr int kArchiveChanged = 191, kArchivesAdded = 192, kArchivesDeleted = 193, kCurrentArchive = 194;
constexpr std::int32_t kArchiveDatabase = 2;
constexpr std::int32_t kArchiveLoaderTask = 67;
constexpr std::int32_t kCurrentOverlay = 2;
constexpr std::string_view kMissingArchive = "Архив не существует.\rВозможно, он удален другим пользователем"_cp;
constexpr std::string_view kProductName = "Велмора-САУ"_cp;

std::string NodeAddress(TWorkbenchTreeItem* node) {
    auto* const item = dynamic_cast<TNodeItem*>(node);
    return item != nullptr ? item->Addresses()[0] : std::string{};
}

}  // namespace

// The list.

TArchiveListItem::TArchiveListItem() {
    SetItemName("Архивы узла"_cp);
    SetItemDescription("Список архивов узла"_cp);
    SetItemType(item_type::kArchiveList);
    SetImageIndex(item_image::kArchiveList);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit : {TDataTreeCapability::Print, TDataTreeCapability::Export,
                                          TDataTreeCapability::ItemsCount, TDataTreeCapability::DeleteItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

std::int32_t TArchiveListItem::NodeId() {
    TWorkbenchTreeItem* const node = GetNodeItem();
    return node != nullptr ? node->ItemId() : 0;
}

TDataSet* TArchiveListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet("CFG_ARCHIVES").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = "NODE_ID=" + std::to_string(NodeId());
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

std::string TArchiveListItem::GetCaption() const {
    auto* const node = const_cast<TArchiveListItem*>(this)->GetNodeItem();
    return GetProjectName() + " - " + (node != nullptr ? node->ItemName() : std::string{}) + " - " + GetDisplayName();
}

std::string TArchiveListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    return ItemsLoaded() ? "Нет архивов у узла.  Щелкните здесь правой кнопкой мыши, чтобы создать новый архив."_cp
                         : "Загрузка списка архивов..."_cp;
}

std::string_view TArchiveListItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка архивов. %s."_cp;
}

ListLoadMessages TArchiveListItem::LoadMessages() const {
    return {"Не удается загрузить список архивов узла:\r\r%s."_cp,
            "Не удается обновить список архивов узла:\r\r%s."_cp};
}

TArchiveItem* TArchiveListItem::AddOrUpdate(const TDataSet& rows) {
    if (IntegerOf(rows, "NODE_ID") != NodeId()) return nullptr;
    const std::int32_t id = IntegerOf(rows, "ARCHIVE_ID");
    auto* archive = dynamic_cast<TArchiveItem*>(FindChildById(id));
    if (archive == nullptr) {
        archive = TDataTreeItem::Create<TArchiveItem>(this);
        archive->SetItemId(id);
    }
    archive->ReadRecord(rows);
    return archive;
}

void TArchiveListItem::LoadRecords(TVelServerModule& module) {
    TClientDataSet2& archives = module.DataSet("CFG_ARCHIVES");
    module.RefreshDataSet(archives);
    TClientDataSet2 rows;
    rows.CloneCursor(archives, /*reset=*/true);
    rows.SetFilter("NODE_ID=" + std::to_string(NodeId()));
    rows.SetFiltered(true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        Claim<TArchiveItem>(IntegerOf(rows, "ARCHIVE_ID"))->ReadRecord(rows);
    }
}

void TArchiveListItem::HandleChange(const ChangeNotice& notice) {
    const std::int32_t id = notice.itemId;
    const bool thisNode = std::abs(notice.parentId) == NodeId();
    switch (notice.changeCode) {
        case kArchiveChanged:
            if (auto* const archive = dynamic_cast<TArchiveItem*>(FindChildById(id));
                archive != nullptr && notice.dataSet != nullptr) {
                archive->ReadRecord(*notice.dataSet);
                ResortItem(*archive);
            }
            break;
        case kArchivesAdded:
            if (!thisNode) break;
            if (id == 0) {
                LoadItems(false, true, false);
            } else if (ItemsLoaded() && notice.dataSet != nullptr && AddOrUpdate(*notice.dataSet) != nullptr) {
                SortItems(false);
            }
            break;
        case kArchivesDeleted:
            if (!thisNode) break;
            if (id == 0) {
                LoadItems(false, true, false);
            } else if (TWorkbenchTreeItem* const archive = FindChildById(id)) {
                ReleaseItem(*archive);
            }
            break;
        case kCurrentArchive:
            if (notice.parentId == NodeId()) LoadItems(false, true, false);
            break;
        default: break;
    }
}

void TArchiveListItem::DeleteItems(const TStringList& rows) {
    const std::string question = rows.Count() < 2
                                     ? std::string{"Вы действительно хотите удалить архив?"_cp}
                                     : Format("Вы действительно хотите удалить архивы (%d шт.)?"_cp, rows.Count());
    if (!AskYesNo(*this, question)) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& archives = module.DataSet("CFG_ARCHIVES");
    const bool done = Reporting(
        *this, ByCount(rows.Count(), "Не удается удалить архив:\r\r%s."_cp, "Не удается удалить архивы:\r\r%s."_cp),
        [&] { DeleteRowsAt(archives, rows, "ARCHIVE_ID"); });
    if (done) NotifyChange(module, archives, kArchivesDeleted, NodeId(), 0);
}

std::vector<TMenuItem> TArchiveListItem::GetPopupMenu() {
    return ModulePopupMenu("ArchivesPopupMenu");
}

std::vector<TMenuItem> TArchiveListItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("ArchivesMainMenu", view);
}

void TArchiveListItem::AddLoaderTask(TVelServerModule& module) {
    Reporting(*this, "Не удается добавить задачу загрузки данных в архив в список задач узла:\r\r%s."_cp,
              [&] { module.AddTasks({kArchiveLoaderTask}, NodeId()); });
}

TArchiveItem* TArchiveListItem::NewArchive() {
    const auto& wizard = BranchServices().newArchive;
    TWorkbenchTreeItem* const node = GetNodeItem();
    if (!wizard || node == nullptr) return nullptr;
    const NewArchiveRequest request{.project = {GetServerName(), GetProjectGUID(), GetProjectName()},
                                    .nodeId = NodeId(),
                                    .nodeAddress = NodeAddress(node),
                                    .nodeName = node->ItemName()};
    TVelServerModule& module = ServerModule();
    TClientDataSet2& archives = module.DataSet("CFG_ARCHIVES");
    std::int32_t created = 0;
    if (!wizard(request, created)) return nullptr;
    const WaitCursor wait;
    // The wizard registers the archive through this module, whose list then holds it; reading the list again would
    // close it under the grid that shows it. Only a module of another name for the same server lacks the row.
    module.RefreshDataSet(archives);
    if (!archives.Locate("ARCHIVE_ID", created)) module.RefreshDataSet(archives, /*closeFirst=*/true);
    LoadItems(false, ItemsLoaded(), false);
    if (Items().size() == 1) {
        ReportingAbort(*this, "Не удается изменить текущий архив:\r\r%s."_cp,
                       [&] { module.SetCurrentArchive(NodeId(), created, true); });
    }
    AddLoaderTask(module);
    return dynamic_cast<TArchiveItem*>(FindChildById(created));
}

TArchiveItem* TArchiveListItem::AttachArchiveFile(const std::string& fileName) {
    const WaitCursor wait;
    TWorkbenchTreeItem* const node = GetNodeItem();
    const std::string address = NodeAddress(node);
    const auto attach = [&]() -> std::int32_t {
        TVelServerModule& module = ServerModule();
        module.OpenProject("4.0.33", "4.0.7.305");
        std::string driver, params, guid, name;
        {
            TVelServerModule probe;
            probe.SetServerName(address);
            const ScopeExit drop{[&] { RunIgnoringExceptions([&] { probe.Disconnect(false); }); }};
            probe.ConnectServer("4.0.7.333");
            std::int32_t type = 0;
            probe.GetAppServer()->TestDatabase(fileName, driver, params, type, guid);
            if (driver.empty()) {
                throw Exception{
                    "Файл не найден или доступ к нему запрещен настройками безопасности операционной "
                    "системы или формат не поддерживается"_cp};
            }
            if (guid.empty() || type != kArchiveDatabase) {
                throw Exception{
                    Format("Файл не является архивом %s или доступ к его содержимому запрещен "
                           "настройками безопасности сервера баз данных"_cp,
                           kProductName)};
            }
            name = FromUtf8(std::filesystem::path{ToUtf8(fileName)}.stem().string());
            {
                const auto database = probe.OpenDatabase(kArchiveDatabase, driver, fileName, params, 0, name, guid);
                const ScopeExit close{[&] { probe.CloseDatabase(); }};
                database->Connect();
                const ScopeExit disconnect{[&] { RunIgnoringExceptions([&] { database->Disconnect(true); }); }};
                const std::string owner = database->GetVersion("PROJECT_GUID");
                if (!owner.empty() && owner != GetProjectGUID() &&
                    !AskYesNo(*this, Format("База данных архива \"%s\" уже используется другим проектом. После "
                                            "добавления в текущий проект она станет недоступной для старого "
                                            "проекта.\r\rПродолжить?"_cp,
                                            fileName))) {
                    Abort();
                }
            }
            // The same file is named before a copy of another archive, whichever row comes first.
            TClientDataSet2& archives = module.DataSet("CFG_ARCHIVES");
            module.RefreshDataSet(archives);
            const auto refuse = [&](auto&& matches, std::string_view text) {
                for (archives.First(); !archives.Eof(); archives.Next()) {
                    if (!matches()) continue;
                    std::string nodeName;
                    module.GetNodeName(IntegerOf(archives, "NODE_ID"), nodeName);
                    throw Exception{Format(text, TextOf(archives, "ARCHIVE_NAME"), nodeName)};
                }
            };
            refuse([&] { return EqualsNoCase(TextOf(archives, "DATABASE_NAME"), fileName); },
                   "Этот файл уже используется архивом \"%s\" узла \"%s\""_cp);
            refuse([&] { return TextOf(archives, "ARCHIVE_GUID") == guid; },
                   "Этот файл является копией архива \"%s\" узла \"%s\". Копирование файлов архивов вручную не "
                   "допускается"_cp);
        }
        // The node's server is let go before the project's server takes the file.
        return module.AttachArchive(NodeId(), node != nullptr ? node->ItemName() : std::string{}, params, fileName,
                                    driver, guid, name, address);
    };
    std::int32_t id = 0;
    try {
        id = attach();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        if (TDataTreeSource* const source = GetItemSource()) {
            source->ErrorMsgFmt("Не удается подключить архив \"%s\" к узлу:\r\r%s."_cp, error, fileName,
                                std::string{error.what()});
        }
        Abort();
    }
    return dynamic_cast<TArchiveItem*>(FindChildById(id));
}

// An archive.

TArchiveItem::TArchiveItem() {
    SetItemType(item_type::kArchive);
    SetImageIndex(item_image::kArchive);
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Include(TDataTreeCapability::Delete);
    capabilities.Include(TDataTreeCapability::Rename);
    capabilities.Exclude(TDataTreeCapability::ShownInTree);
    SetCapabilities(capabilities);
}

TArchiveListItem* TArchiveItem::List() {
    return dynamic_cast<TArchiveListItem*>(ParentItem());
}

std::int32_t TArchiveItem::GetOverlayIndex() const {
    return Active ? kCurrentOverlay : -1;
}

void TArchiveItem::ReadRecord(const TDataSet& rows) {
    if (IntegerOf(rows, "ARCHIVE_ID") != ItemId()) return;
    BeginUpdate();
    SetItemNo(IntegerOf(rows, "ARCHIVE_NO"));
    SetItemName(TextOf(rows, "ARCHIVE_NAME"));
    SetItemDescription(TextOf(rows, "DESCRIPTION"));
    ArchiveGUID = TextOf(rows, "ARCHIVE_GUID");
    DriverName = TextOf(rows, "DRIVER_NAME");
    DatabaseName = TextOf(rows, "DATABASE_NAME");
    Params = TextOf(rows, "PARAMS");
    Active = IntegerOf(rows, "F_ACTIVE") != 0;
    EndUpdate();
}

std::vector<TMenuItem> TArchiveItem::GetPopupMenu() {
    return ModulePopupMenu("ArchivePopupMenu");
}

std::vector<TMenuItem> TArchiveItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("ArchiveMainMenu", view);
}

ArchiveIdentity TArchiveItem::GetArchiveIdentity() {
    TWorkbenchTreeItem* const node = GetNodeItem();
    return {.archiveId = ItemId(),
            .archiveName = ItemName(),
            .archiveGuid = ArchiveGUID,
            .driverName = DriverName,
            .databaseName = DatabaseName,
            .params = Params,
            .nodeName = node != nullptr ? node->ItemName() : std::string{},
            .nodeAddress = NodeAddress(node)};
}

void TArchiveItem::DeleteItem() {
    if (!AskYesNo(*this, "Вы действительно хотите удалить архив?"_cp)) return;
    TArchiveListItem* const list = List();
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& archives = module.DataSet("CFG_ARCHIVES");
    const std::int32_t id = ItemId();
    const std::int32_t nodeId = list != nullptr ? list->NodeId() : 0;
    if (Reporting(*this, "Не удается удалить архив:\r\r%s."_cp, [&] { DeleteRow(archives, "ARCHIVE_ID", id); })) {
        NotifyChange(module, archives, kArchivesDeleted, nodeId, id);
    }
}

void TArchiveItem::RenameItem(std::string_view newName) {
    ReportingAbort(*this, "Не удается переименовать архив:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        TClientDataSet2& archives = module.DataSet("CFG_ARCHIVES");
        EditRow(archives, "ARCHIVE_ID", ItemId(), kMissingArchive,
                [&](TDataSet& row) { row.FieldByName("ARCHIVE_NAME").SetValue(std::string{newName}); });
        NotifyChange(module, archives, kArchiveChanged, 0, ItemId());
    });
}

void TArchiveItem::SetActive(bool active) {
    TArchiveListItem* const list = List();
    if (list == nullptr) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    ReportingAbort(*this, "Не удается изменить текущий архив:\r\r%s."_cp,
                   [&] { module.SetCurrentArchive(list->NodeId(), ItemId(), active); });
    list->AddLoaderTask(module);
}

std::vector<std::string> ArchiveViewerWords(const std::filesystem::path& program, const ArchiveIdentity& archive,
                                            const std::string& serverName, const std::string& projectGuid,
                                            const std::string& projectName, std::int32_t nodeId) {
    const std::pair<std::string_view, std::string> values[] = {
        {"ServerName", serverName},           {"ProjectGUID", projectGuid},
        {"ProjectName", projectName},         {"NodeId", std::to_string(nodeId)},
        {"NodeName", archive.nodeName},       {"NodeTcpA1", archive.nodeAddress},
        {"ArchiveName", archive.archiveName}, {"ArchiveGUID", archive.archiveGuid},
        {"DriverName", archive.driverName},   {"DatabaseName", archive.databaseName},
        {"Params", archive.params},
    };
    std::vector<std::string> words{program.string()};
    for (const auto& [key, value] : values) words.push_back(ToUtf8("/" + std::string{key} + "=" + value));
    return words;
}

void TArchiveItem::OpenViewer(std::string_view program, std::string_view caption) {
    const std::filesystem::path file = VelGetSpecialDir(SpecialDir::Bin) / std::string{program};
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) {
        ShowMessage(*this,
                    Format("Программа \"%s\" не установлена. Установите программу с помощью программы установки "
                           "Велмора-САУ и попытайтесь снова"_cp,
                           std::string{caption}),
                    TMessageIcon::Error);
        return;
    }
    TArchiveListItem* const list = List();
    const std::vector<std::string> words =
        ArchiveViewerWords(file, GetArchiveIdentity(), GetServerName(), GetProjectGUID(), GetProjectName(),
                           list != nullptr ? list->NodeId() : 0);
    // Not waited for: the viewer lives on its own.
    if (!Process::Spawn(words, {.ownSession = true})) {
        ShowMessage(*this, FromUtf8(std::strerror(errno)), TMessageIcon::Error);
    }
}

void TArchiveItem::Import() {
    const auto& wizard = BranchServices().importArchive;
    if (!wizard) return;
    const ArchiveIdentity identity = GetArchiveIdentity();
    wizard({.project = {GetServerName(), GetProjectGUID(), GetProjectName()},
            .params = Params,
            .databaseName = DatabaseName,
            .driverName = DriverName,
            .archiveGuid = ArchiveGUID,
            .archiveName = ItemName(),
            .nodeAddress = identity.nodeAddress,
            .nodeName = identity.nodeName});
}

void RegisterArchiveBranch() {
    RegisterTreeItemClass(item_type::kArchiveList, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TArchiveListItem>(&parent);
    });
}

}  // namespace velmora
