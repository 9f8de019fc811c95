#include "desktop/workbench/tree/source/top_items.h"

#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/collation.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/remote/net/hosts.h"
#include "server/interfaces/constants.h"

namespace velmora {

VELMORA_DESCRIBE(TRootItem) {}
VELMORA_DESCRIBE(TNetworkItem) {}
VELMORA_DESCRIBE(TServerItem) {}
VELMORA_DESCRIBE(TMyComputerItem) {}

namespace {

constexpr char kServerListVersion[] = "4.0.2";
// What the project list shows: a remote server's hidden and shared projects, this computer's normal ones too.
constexpr std::int32_t kRemoteProjects = DB_ATTRIBUTE_HIDDEN | DB_ATTRIBUTE_SHARED;
constexpr std::int32_t kLocalProjects = kRemoteProjects | DB_ATTRIBUTE_NORMAL;

bool InRootTypes(const TWorkbenchTreeItem& item, std::initializer_list<TProjectTreeRootType> types) {
    const TWorkbenchTreeSource* const source = item.GetTreeSource();
    return source != nullptr && std::ranges::find(types, source->RootType()) != types.end();
}

}  // namespace

// The root.

TRootItem::TRootItem() {
    SetItemName("Root");
    SetItemType(item_type::kRoot);
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Include(TDataTreeCapability::HasChildren);
    capabilities.Include(TDataTreeCapability::KeepOrder);
    SetCapabilities(capabilities);
}

std::string TRootItem::GetEmptyText() const {
    return GetItemCount() > 0 ? std::string{"Загрузка данных..."_cp} : std::string{"Проект не открыт."_cp};
}

void TRootItem::LoadItems(bool mode, bool reload, bool recursive) {
    if (reload != ItemsLoaded()) return;
    BeginUpdate();
    try {
        if (!ItemsLoaded() && GetItemCount() == 0 &&
            InRootTypes(*this, {TProjectTreeRootType::rtExpert, TProjectTreeRootType::rtBrowseProject})) {
            Create<TMyComputerItem>(this);
            Create<TNetworkItem>(this);
            if (GetTreeSource()->Favorites() != nullptr) CreateTreeItem(item_type::kFavorites, *this);
        }
        TWorkbenchTreeItem::LoadItems(mode, reload, recursive);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The network.

TNetworkItem::TNetworkItem() {
    SetItemName("Сеть"_cp);
    SetItemType(item_type::kNetwork);
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Include(TDataTreeCapability::HasChildren);
    capabilities.Include(TDataTreeCapability::ItemsCount);
    SetCapabilities(capabilities);
    SetImageIndex(item_image::kNetwork);
    SetEmptyText("Выполняется поиск серверов проектов. Пожалуйста подождите..."_cp);
    link_.OnServerFound = [this](const std::string& address, const std::string& name) {
        FindOrAddServer(address, name);
    };
}

void TNetworkItem::Done() {
    if (linked_) NetworkClient().RemoveLink(link_);
    TWorkbenchTreeItem::Done();
}

std::vector<TMenuItem> TNetworkItem::GetPopupMenu() {
    return ModulePopupMenu("NetworkPopupMenu");
}

TServerItem* TNetworkItem::FindOrAddOne(const std::string& serverName, const std::string& displayName) {
    if (IsLocalHostName(serverName)) return nullptr;
    const std::string& shown = displayName.empty() ? serverName : displayName;
    for (TDataTreeItem* const child : Items()) {
        auto* const server = dynamic_cast<TServerItem*>(child);
        if (server != nullptr && EqualsNoCase(server->GetDisplayName(), shown)) return server;
    }
    auto* const server = Create<TServerItem>(this);
    server->SetItemName(serverName);
    server->DisplayName = displayName;
    return server;
}

TServerItem* TNetworkItem::FindOrAddServer(const std::string& serverName, const std::string& displayName) {
    BeginUpdate();
    TServerItem* server = nullptr;
    try {
        server = FindOrAddOne(serverName, displayName);
        if (server != nullptr) SortItems(false);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return server;
}

void TNetworkItem::LoadItems(bool mode, bool reload, bool recursive) {
    if (reload != ItemsLoaded()) return;
    BeginUpdate();
    try {
        if (const TWorkbenchTreeSource* const source = GetTreeSource(); source && source->Servers() != nullptr) {
            const IServerList& servers = *source->Servers();
            for (int i = 0; i < servers.Count(); ++i) FindOrAddOne(servers.Server(i), {});
        }
        for (const FoundServer& found : NetworkClient().Servers()) FindOrAddOne(found.address, found.computerName);
        if (!linked_) {
            NetworkClient().AddLink(link_);
            linked_ = true;
        }
        SortItems(false);
        TWorkbenchTreeItem::LoadItems(mode, reload, recursive);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Servers.

TServerItem::TServerItem() : link_{std::make_unique<TVelCallbackLink>()} {
    SetItemType(item_type::kServer);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability capability :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Spare, TDataTreeCapability::Delete,
          TDataTreeCapability::Rename, TDataTreeCapability::ItemsCount}) {
        capabilities.Include(capability);
    }
    capabilities.Exclude(TDataTreeCapability::AutoLoad);
    SetCapabilities(capabilities);
    SetImageIndex(item_image::kServer);
    link_->OnCallback = [this](TVelServerCallback&, const TVelCallbackMessage& message) {
        if (message.msg == kModuleDisconnectedCode && message.wParam == 1 && !IsDestroying()) ClearItems();
    };
}

void TServerItem::Done() {
    link_.reset();
    TWorkbenchTreeItem::Done();
}

std::string TServerItem::GetDisplayName() const {
    return !DisplayName.empty() ? DisplayName : ItemName();
}

std::string TServerItem::GetItemDescription() const {
    return Format("Сервер проектов (%s)"_cp, GetServerName());
}

std::string TServerItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (ItemsLoaded()) {
        return "Нет проектов на сервере. Щелкните здесь правой кнопкой мыши, чтобы создать новый проект."_cp;
    }
    return "Для соединения с сервером проектов дважды щелкните мышкой на его значке в панели Навигатор проекта."_cp;
}

bool TServerItem::CanDelete() const {
    return DisplayName.empty() && TWorkbenchTreeItem::CanDelete();
}

bool TServerItem::CanRename() const {
    return DisplayName.empty() && TWorkbenchTreeItem::CanRename();
}

std::int32_t TServerItem::GetOverlayIndex() const {
    return CanDelete() ? 0 : TWorkbenchTreeItem::GetOverlayIndex();
}

void TServerItem::SetError(bool isError, std::string_view text) {
    TWorkbenchTreeItem::SetError(
        isError, isError ? Format("Ошибка открытия проекта. %s."_cp, std::string{text}) : std::string{text});
}

std::vector<TMenuItem> TServerItem::GetPopupMenu() {
    return ModulePopupMenu("ServerPopupMenu");
}

TVelServerModule* TServerItem::GetServerModule() {
    TVelServerModule& module = ServerModuleList().FindOrCreateServer(GetServerName());
    if (const auto& prepare = TreeServices().prepareModule) prepare(module);
    module.Callback().AddLink(*link_);
    return &module;
}

TProjectItem* TServerItem::FindOrAddProject(const std::string& projectGuid) {
    BeginUpdate();
    TProjectItem* project = nullptr;
    try {
        for (TDataTreeItem* const child : Items()) {
            auto* const item = dynamic_cast<TProjectItem*>(child);
            if (item != nullptr && EqualsNoCase(item->ProjectGUID, projectGuid)) project = item;
        }
        if (project != nullptr) {
            project->UpdateInfo(ServerModule());
        } else {
            project = TDataTreeItem::Create<TProjectItem>(nullptr);
            project->SetItemName(projectGuid);
            project->ProjectGUID = projectGuid;
            try {
                project->UpdateInfo(ServerModule());
            } catch (...) {
                project->Free();
                throw;
            }
            project->SetParentItem(this);
        }
        SortItems(false);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return project;
}

void TServerItem::LoadItems(bool mode, bool reload, bool recursive) {
    if (reload && Error()) {
        SetError(false, {});
        return;
    }
    if (reload != ItemsLoaded()) return;
    BeginUpdate();
    try {
        TWorkbenchTreeItem::SetError(false, {});
        for (TDataTreeItem* const child : Items()) child->SetTag(1);
        const WaitCursor wait;
        if (Served()) {
            TVelServerModule& module = ServerModule();
            TWorkbenchTreeSource* const source = GetTreeSource();
            if (source != nullptr && source->Servers() != nullptr && DisplayName.empty()) {
                source->Servers()->AddServer(GetServerName());
            }
            module.ConnectServer(kServerListVersion);
            const std::int32_t attributes = IsLocalHostName(GetServerName()) ? kLocalProjects : kRemoteProjects;
            TStringList projects;
            projects.SetCommaText(module.GetProjectListIntf()->GetProjectList(attributes));
            for (int i = 0; i < projects.Count(); ++i) {
                if (TProjectItem* const project = FindOrAddProject(projects.Name(i))) project->SetTag(0);
            }
        }
    } catch (const std::exception& error) {
        SetError(true, error.what());
        if (TDataTreeSource* const source = GetItemSource()) {
            source->ErrorMsgFmt(reload ? "Не удается обновить список проектов сервера \"%s\":\r\r%s."_cp
                                       : "Не удается загрузить список проектов с сервера \"%s\":\r\r%s."_cp,
                                error, GetDisplayName(), std::string{error.what()});
        }
        EndUpdate();
        return;
    }
    try {
        for (TDataTreeItem* const child : std::vector{Items()}) {
            if (child->Tag() == 1) child->Free();
        }
        SortItems(false);
        TWorkbenchTreeItem::LoadItems(mode, reload, recursive);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TServerItem::DeleteItem() {
    TWorkbenchTreeSource* const source = GetTreeSource();
    if (source == nullptr) return;
    const TModalResult answer = source->MessageBox(
        {.text = Format("Вы действительно ходите удалить сервер проектов \"%s\" из списка сетевых серверов?"_cp,
                        GetDisplayName()),
         .icon = TMessageIcon::Warning,
         .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
    if (answer != TModalResult::mrYes) return;
    ServerModuleList().DisconnectServer(GetServerName(), false);
    if (source->Servers() != nullptr) source->Servers()->Remove(GetServerName());
    Release();
}

void TServerItem::RenameItem(std::string_view newName) {
    // An emptied name leaves the server as it was: the list would keep a server that nothing can reach.
    if (Trim(newName).empty() || EqualsNoCase(newName, GetDisplayName())) return;
    TWorkbenchTreeSource* const source = GetTreeSource();
    TDataTreeItem* const network = ParentItem();
    if (network != nullptr) {
        for (TDataTreeItem* const sibling : network->Items()) {
            if (sibling != this && EqualsNoCase(sibling->GetDisplayName(), newName)) {
                if (source != nullptr) {
                    source->MessageBoxFmt("Сервер проектов \"%s\" уже существует в списке серверов."_cp,
                                          TMessageIcon::Error, std::string{newName});
                }
                return;
            }
        }
    }
    if (!PrepareRefresh(true)) return;
    const std::string old = GetDisplayName();
    if (source != nullptr) source->CloseServer(GetServerName());
    SetItemName(newName);
    if (network != nullptr) network->ResortItem(*this);
    if (source != nullptr && source->Servers() != nullptr) {
        source->Servers()->Remove(old);
        if (!IsLocalHostName(newName)) source->Servers()->AddServer(std::string{newName});
    }
}

bool TServerItem::ShowProperties() {
    const auto& dialog = TreeServices().serverProperties;
    return dialog && dialog(*this);
}

// This computer.

TMyComputerItem::TMyComputerItem() {
    TDataTreeCapabilities capabilities = GetCapabilities();
    capabilities.Exclude(TDataTreeCapability::Delete);
    capabilities.Exclude(TDataTreeCapability::Rename);
    SetCapabilities(capabilities);
    SetItemName("Мой компьютер"_cp);
    SetItemType(item_type::kMyComputer);
    SetImageIndex(item_image::kMyComputer);
}

bool TMyComputerItem::Served() const {
    return TWorkbenchTreeSource::LocalServerInstalled();
}

std::string TMyComputerItem::GetEmptyText() const {
    if (!Served()) return "На этом компьютере не установлен сервер проектов Велмора-САУ"_cp;
    if (Error()) return ErrorText();
    if (ItemsLoaded()) {
        return "Нет проектов на локальном компьютере. Щелкните здесь правой кнопкой мыши, чтобы создать новый "
               "проект."_cp;
    }
    return "Для соединения с локальным сервером проектов дважды щелкните мышкой на его значке в панели Навигатор "
           "проекта."_cp;
}

std::vector<TMenuItem> TMyComputerItem::GetPopupMenu() {
    return ModulePopupMenu("MyComputerPopupMenu");
}

}  // namespace velmora
