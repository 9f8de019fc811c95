#include "desktop/workbench/tree/source/tree_source.h"

#include <filesystem>

#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/top_items.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/os/folders.h"

namespace velmora {

VELMORA_DESCRIBE(TWorkbenchTreeSource) {}

ProjectTreeServices& TreeServices() {
    static ProjectTreeServices services;
    return services;
}

namespace {

using enum TProjectTreeRootType;

constexpr char kLocalServer[] = "127.0.0.1";
constexpr char kLocalServerVersion[] = "4.0.2";
constexpr char kReopenServerVersion[] = "4.0.0";

// Which fixed children a folder makes, in their order, and in which root types.
struct ChildRule {
    std::int32_t parentType;
    std::int32_t childType;
    int variant;
    std::initializer_list<TProjectTreeRootType> rootTypes;
};

const ChildRule kChildRules[] = {
    {item_type::kProject, item_type::kSystemParams, 0, {rtSimple, rtExpert}},
    {item_type::kProject, item_type::kUserList, 0, {rtSimple, rtExpert}},
    {item_type::kProject,
     item_type::kLibraries,
     0,
     {rtSimple, rtExpert, rtBrowseSchemeTemplate, rtBrowseImage, rtBrowseSound}},
    {item_type::kProject,
     item_type::kResources,
     0,
     {rtSimple, rtExpert, rtBrowsePoint, rtBrowseProgram, rtBrowseScheme, rtBrowseEvent}},
    {item_type::kProject,
     item_type::kAggrList,
     0,
     {rtSimple, rtExpert, rtBrowsePoint, rtBrowseProgram, rtBrowseScheme, rtBrowseEvent}},
    // The point, scheme and event choosers offer the nodes' lists of their kind as well.
    {item_type::kProject,
     item_type::kNodeList,
     0,
     {rtSimple, rtExpert, rtBrowsePoint, rtBrowseNode, rtBrowseScheme, rtBrowseEvent}},
    {item_type::kNode, item_type::kDeviceList, 1, {rtSimple, rtExpert, rtBrowsePoint}},
    {item_type::kNode, item_type::kDeviceList, 2, {rtSimple, rtExpert, rtBrowsePoint}},
    {item_type::kNode, item_type::kPoints, 0, {rtSimple, rtExpert, rtBrowsePoint}},
    {item_type::kNode, item_type::kEvents, 0, {rtSimple, rtExpert, rtBrowseEvent}},
    {item_type::kNode, item_type::kProgramList, 0, {rtSimple, rtExpert}},
    {item_type::kNode, item_type::kSchemeList, 0, {rtSimple, rtExpert, rtBrowseScheme}},
    {item_type::kNode, item_type::kArchiveList, 0, {rtSimple, rtExpert}},
    {item_type::kNode, item_type::kTaskList, 0, {rtSimple, rtExpert}},
    {item_type::kResources, item_type::kPoints, 0, {rtSimple, rtExpert, rtBrowsePoint}},
    {item_type::kResources, item_type::kProgramList, 0, {rtSimple, rtExpert, rtBrowseProgram}},
    {item_type::kResources, item_type::kSchemeList, 0, {rtSimple, rtExpert, rtBrowseScheme}},
    {item_type::kResources, item_type::kEvents, 0, {rtSimple, rtExpert, rtBrowseEvent}},
    {item_type::kLibraries, item_type::kMediaList, 1, {rtSimple, rtExpert, rtBrowseImage}},
    {item_type::kLibraries, item_type::kMediaList, 2, {rtSimple, rtExpert, rtBrowseSound}},
    {item_type::kLibraries, item_type::kSchemeList, 1, {rtSimple, rtExpert, rtBrowseSchemeTemplate}},
};

bool Covers(const ChildRule& rule, TProjectTreeRootType type) {
    return std::ranges::find(rule.rootTypes, type) != rule.rootTypes.end();
}

// The first item below `item`, depth first over what is loaded, that the test accepts.
template <class Item, class Test>
Item* FindBelow(TDataTreeItem& item, const Test& test) {
    for (TDataTreeItem* const child : item.Items()) {
        if (auto* const typed = dynamic_cast<Item*>(child); typed != nullptr && test(*typed)) return typed;
        if (Item* const found = FindBelow<Item>(*child, test)) return found;
    }
    return nullptr;
}

TDataTreeItem* FirstOfType(TDataTreeItem& parent, std::int32_t itemType) {
    for (TDataTreeItem* const child : parent.Items()) {
        if (child->ItemType() == itemType) return child;
    }
    return nullptr;
}

}  // namespace

TWorkbenchTreeSource::TWorkbenchTreeSource() {
    SetReadOnly(false);
}

bool TWorkbenchTreeSource::LocalServerInstalled() {
    std::error_code ignored;
    return std::filesystem::exists(ProgramsFolder() / "projecthub", ignored);
}

bool TWorkbenchTreeSource::KeepsProjectsOpen() const {
    return rootType_ == rtSimple || rootType_ == rtExpert;
}

void TWorkbenchTreeSource::SetDataTree(ITreeViewBinding* view) {
    if (view == dataTree_) return;
    if (dataTree_ != nullptr) dataTree2_ = dataTree_;
    dataTree_ = view;
    Fire(OnChangeDataTree, *this);
}

void TWorkbenchTreeSource::SetFavorites(IProjectList* list) {
    if (favorites_ != nullptr) {
        favorites_->OnChange = nullptr;
        favorites_->OnSelect = nullptr;
    }
    favorites_ = list;
    if (list == nullptr) return;
    list->OnChange = [this] { FavoritesChanged(); };
    list->OnSelect = [this](const ProjectEntry& entry) { SelectRecentProject(entry); };
    FavoritesChanged();
}

void TWorkbenchTreeSource::SetHistory(IProjectList* list) {
    if (history_ != nullptr) history_->OnSelect = nullptr;
    history_ = list;
    if (list != nullptr) list->OnSelect = [this](const ProjectEntry& entry) { SelectRecentProject(entry); };
}

void TWorkbenchTreeSource::FavoritesChanged() {
    TDataTreeItem* const root = RootItem();
    if (root == nullptr) return;
    TDataTreeItem* const favorites = FindBelow<TDataTreeItem>(
        *root, [](const TDataTreeItem& item) { return item.ItemType() == item_type::kFavorites; });
    if (favorites != nullptr) favorites->LoadItems(false, true, false);
}

void TWorkbenchTreeSource::SelectRecentProject(const ProjectEntry& entry) {
    OpenProject(entry.server, entry.guid, true, entry.name);
}

void TWorkbenchTreeSource::SetRootType(TProjectTreeRootType type) {
    if (IsLoading()) {
        loadedRootType_ = type;
        return;
    }
    if (type == rootType_ || !CanRefresh()) return;
    Fire(OnBeforeChangeRootType, *this);
    BeginRefresh();
    rootType_ = type;
    try {
        ClearRootItem();
    } catch (...) {
        EndRefresh();
        throw;
    }
    EndRefresh();
    Fire(OnAfterChangeRootType, *this);
}

void TWorkbenchTreeSource::SetGroupMode(TProjectTreeGroupMode mode) {
    if (mode == groupMode_) return;
    groupMode_ = mode;
    Refresh(false);
}

void TWorkbenchTreeSource::Loaded() {
    TDataTreeSource::Loaded();
    SetRootType(loadedRootType_);
}

TDataTreeItem* TWorkbenchTreeSource::CreateRootItem() {
    return TDataTreeItem::Create<TRootItem>(nullptr);
}

bool TWorkbenchTreeSource::ShowsChild(std::int32_t parentType, std::int32_t childType, int variant) const {
    return std::ranges::any_of(kChildRules, [&](const ChildRule& rule) {
        return rule.parentType == parentType && rule.childType == childType && rule.variant == variant &&
               Covers(rule, rootType_);
    });
}

void TWorkbenchTreeSource::CreateFixedChildren(TWorkbenchTreeItem& parent) const {
    for (const ChildRule& rule : kChildRules) {
        if (rule.parentType == parent.ItemType() && Covers(rule, rootType_)) {
            CreateTreeItem(rule.childType, parent, rule.variant);
        }
    }
}

// Opening projects.

TProjectItem* TWorkbenchTreeSource::OpenProject(const std::string& serverName, const std::string& projectGuid,
                                                bool expand, const std::string& projectName) {
    if (serverName.empty() || projectGuid.empty() || projectName.empty()) return nullptr;
    const WaitCursor wait;
    // Asked for by the user, unlike the reopening at the end of a refresh: a login cancelled before asks again.
    if (RefreshCount() == 0) {
        if (TVelServerModule* const module = ServerModuleList().Find(serverName, projectGuid)) {
            module->ForgetLoginCancel();
        }
    }
    if (rootType_ == rtExpert) return OpenExpertProject(serverName, projectGuid, expand);
    return OpenSingleProject(serverName, projectGuid, expand, projectName);
}

TProjectItem* TWorkbenchTreeSource::OpenExpertProject(const std::string& serverName, const std::string& projectGuid,
                                                      bool expand) {
    TDataTreeItem* const root = GetRootItem();
    if (root == nullptr) return nullptr;
    root->LoadItems(false, false, false);
    TServerItem* server = FindBelow<TServerItem>(
        *root, [&](const TServerItem& item) { return EqualsNoCase(item.GetServerName(), serverName); });
    if (server == nullptr) {
        if (auto* const network = dynamic_cast<TNetworkItem*>(FirstOfType(*root, item_type::kNetwork))) {
            server = network->FindOrAddServer(serverName);
        }
    }
    if (server == nullptr) return nullptr;
    server->SetError(false, {});
    server->LoadItems(false, false, false);
    TProjectItem* const project = server->ItemsLoaded() ? server->FindOrAddProject(projectGuid) : nullptr;
    if (project != nullptr && dataTree_ != nullptr && RefreshCount() == 0) {
        dataTree_->SelectItem(*project);
        if (expand && !dataTree_->IsExpanded(*project)) dataTree_->Expand(*project);
    }
    return project;
}

TProjectItem* TWorkbenchTreeSource::OpenSingleProject(const std::string& serverName, const std::string& projectGuid,
                                                      bool expand, const std::string& projectName) {
    TDataTreeItem* const root = GetRootItem();
    if (root == nullptr) return nullptr;
    auto* const existing = dynamic_cast<TProjectItem*>(FirstOfType(*root, item_type::kProject));
    if (existing != nullptr) {
        if (existing->ProjectGUID == projectGuid && existing->GetServerName() == serverName) return existing;
        if (!CanRefresh()) return existing;
        CloseProject(existing->GetServerName(), existing->ProjectGUID);
    }
    root->BeginUpdate();
    TProjectItem* project = nullptr;
    try {
        for (TDataTreeItem* const child : std::vector{root->Items()}) child->Free();
        root->LoadItems(false, false, false);
        project = TDataTreeItem::Create<TProjectItem>(root);
        project->SetItemName(projectName);
        project->ServerName = serverName;
        project->ProjectGUID = projectGuid;
    } catch (...) {
        root->EndUpdate();
        throw;
    }
    root->EndUpdate();
    DoChangeProject();
    project->SetError(false, {});
    if (expand && dataTree_ != nullptr) {
        dataTree_->SelectFirstAndExpandTop();
        dataTree_->SelectItem(*project);
        // The top level is the project: its node may have been made only now.
        if (!dataTree_->IsExpanded(*project)) dataTree_->Expand(*project);
    }
    return project;
}

void TWorkbenchTreeSource::CloseProject(const std::string& serverName, const std::string& projectGuid) {
    const WaitCursor wait;
    if (TVelServerModule* const module = ServerModuleList().Find(serverName, projectGuid)) {
        module->CloseProject();
        module->Disconnect(true);
    }
    if (rootType_ == rtExpert) return;
    if (TDataTreeItem* const root = RootItem()) root->ClearItems();
    DoChangeProject();
    CloseServer({});
}

void TWorkbenchTreeSource::CloseAll() {
    CloseServer({});
    if (rootType_ == rtExpert) return;
    if (TDataTreeItem* const root = RootItem()) root->ClearItems();
    DoChangeProject();
}

void TWorkbenchTreeSource::CloseServer(const std::string& serverName) {
    ServerModuleList().DisconnectServer(serverName, true);
}

TServerItem* TWorkbenchTreeSource::AddServer(const std::string& serverName, bool expand) {
    if (rootType_ != rtExpert && rootType_ != rtBrowseProject) return nullptr;
    TDataTreeItem* const root = GetRootItem();
    if (root == nullptr) return nullptr;
    root->LoadItems(false, false, false);
    auto* const network = dynamic_cast<TNetworkItem*>(FirstOfType(*root, item_type::kNetwork));
    TServerItem* const server = network != nullptr ? network->FindOrAddServer(serverName) : nullptr;
    if (server == nullptr) return nullptr;
    if (servers_ != nullptr) servers_->AddServer(serverName);
    if (dataTree_ != nullptr && RefreshCount() == 0) {
        dataTree_->SelectItem(*server);
        if (expand) dataTree_->Expand(*server);
    }
    return server;
}

TProjectItem* TWorkbenchTreeSource::OpenProjectFile(const std::string& fileName) {
    std::string projectName;
    std::string projectGuid;
    try {
        const WaitCursor wait;
        TVelServerModule& module = ServerModuleList().FindOrCreateServer(kLocalServer);
        if (const auto& prepare = TreeServices().prepareModule) prepare(module);
        module.ConnectServer(kLocalServerVersion);
        module.GetProjectListIntf()->AddFile(fileName, projectName, projectGuid);
    } catch (const std::exception& error) {
        ErrorMsgFmt("Не удается открыть файл проекта \"%s\":\r\r%s."_cp, error, fileName, std::string{error.what()});
        Abort();
    }
    return OpenProject(kLocalServer, projectGuid, true, projectName);
}

namespace {

using Wizard =
    std::function<bool(std::string& serverName, std::string& projectGuid, std::string& projectName, bool& open)>;

// The wizard's "Открыть проект" decides. The expert tree lists the new project either way and only opens its
// branch when asked; the other trees hold one project, which an unchecked box must leave in place.
TProjectItem* RunProjectWizard(TWorkbenchTreeSource& source, const Wizard& wizard, std::string& serverName) {
    if (!wizard) return nullptr;
    std::string projectGuid;
    std::string projectName;
    bool open = true;
    if (!wizard(serverName, projectGuid, projectName, open)) return nullptr;
    if (!open && source.RootType() != rtExpert) return nullptr;
    return source.OpenProject(serverName, projectGuid, open, projectName);
}

}  // namespace

TProjectItem* TWorkbenchTreeSource::NewEmptyProject(std::string& serverName) {
    return RunProjectWizard(*this, TreeServices().newEmptyProject, serverName);
}

TProjectItem* TWorkbenchTreeSource::NewProjectFromBackup(std::string& serverName) {
    return RunProjectWizard(*this, TreeServices().newProjectFromBackup, serverName);
}

std::string TWorkbenchTreeSource::GetProjectName() {
    TDataTreeItem* const root = rootType_ != rtExpert ? RootItem() : nullptr;
    if (root == nullptr || root->GetItemCount() == 0) return {};
    auto* const first = dynamic_cast<TWorkbenchTreeItem*>(root->GetItem(0));
    return first != nullptr ? first->GetProjectName() : std::string{};
}

std::string TWorkbenchTreeSource::GetServerName() {
    TDataTreeItem* const root = rootType_ != rtExpert ? RootItem() : nullptr;
    if (root == nullptr || root->GetItemCount() == 0) return {};
    auto* const first = dynamic_cast<TWorkbenchTreeItem*>(root->GetItem(0));
    return first != nullptr ? first->GetServerName() : std::string{};
}

IEditorWindow* TWorkbenchTreeSource::DoCreateEditorWindow(std::int32_t editorType, const std::string& serverName,
                                                          const std::string& projectGuid, const std::string& caption) {
    return OnCreateEditorWindow ? OnCreateEditorWindow(*this, editorType, serverName, projectGuid, caption) : nullptr;
}

IEditorWindow* TWorkbenchTreeSource::DoFindEditorWindow(std::int32_t editorType, const std::string& serverName,
                                                        const std::string& projectGuid, const std::string& caption) {
    return OnFindEditorWindow ? OnFindEditorWindow(*this, editorType, serverName, projectGuid, caption) : nullptr;
}

void TWorkbenchTreeSource::DoChangeProject() {
    Fire(OnChangeProject, *this);
}

// Refreshing keeps the selected project.

void TWorkbenchTreeSource::Refresh(bool recreate) {
    fullRefresh_ = recreate;
    try {
        TDataTreeSource::Refresh(recreate);
    } catch (...) {
        fullRefresh_ = false;
        throw;
    }
    fullRefresh_ = false;
}

void TWorkbenchTreeSource::ReopenProjects(TDataTreeItem& item) {
    for (TDataTreeItem* const child : std::vector{item.Items()}) {
        auto* const project = dynamic_cast<TProjectItem*>(child);
        if (project == nullptr) {
            ReopenProjects(*child);
            continue;
        }
        if (!project->ItemsLoaded()) continue;
        try {
            project->ServerModule().OpenProject({}, kReopenServerVersion);
        } catch (const std::exception& error) {
            std::string text = Format("Не удается обновить проект \"%s\" на \"%s\":\r\r%s."_cp, project->ItemName(),
                                      project->GetServerName(), std::string{error.what()});
            if (rootType_ == rtExpert) {
                text += "\r\r";
                text += "Обновление других проектов прервано."_cp;
            }
            ErrorMsg(text);
            throw EAbort{};
        }
    }
}

void TWorkbenchTreeSource::CloseServerDataSets(TDataTreeItem& item) {
    for (TDataTreeItem* const child : item.Items()) {
        if (dynamic_cast<TServerItem*>(child) != nullptr || dynamic_cast<TProjectItem*>(child) != nullptr) {
            RunIgnoringExceptions([&] {
                if (TVelServerModule* const module = static_cast<TWorkbenchTreeItem*>(child)->GetServerModule()) {
                    module->CloseDataSets();
                }
            });
            continue;
        }
        CloseServerDataSets(*child);
    }
}

void TWorkbenchTreeSource::BeginRefresh() {
    savedServer_.clear();
    savedGuid_.clear();
    savedName_.clear();
    if (dataTree_ != nullptr) {
        if (auto* const selected = dynamic_cast<TWorkbenchTreeItem*>(dataTree_->SelectedItem())) {
            if (TProjectItem* const project = selected->GetProjectItem()) {
                savedServer_ = project->GetServerName();
                savedGuid_ = project->ProjectGUID;
                savedName_ = project->ItemName();
            }
        }
    }
    TDataTreeSource::BeginRefresh();
    if (!KeepsProjectsOpen()) return;
    TDataTreeItem* const root = RootItem();
    try {
        if (root != nullptr) ReopenProjects(*root);
    } catch (...) {
        // The refresh is abandoned; the views must not stay in their refresh state.
        savedGuid_.clear();
        TDataTreeSource::EndRefresh();
        throw;
    }
    if (fullRefresh_) {
        ServerModuleList().DisconnectServer({}, true);
    } else if (root != nullptr) {
        CloseServerDataSets(*root);
    }
}

void TWorkbenchTreeSource::EndRefresh() {
    if (!savedGuid_.empty()) {
        try {
            OpenProject(savedServer_, savedGuid_, true, savedName_);
        } catch (const std::exception& error) {
            ErrorMsgFmt("Не удается открыть проект \"%s\" на \"%s\":\r\r%s."_cp, error, savedName_, savedServer_,
                        std::string{error.what()});
            savedGuid_.clear();
        }
    }
    TDataTreeSource::EndRefresh();
    if (savedGuid_.empty() || dataTree_ == nullptr) return;
    if (auto* const selected = dynamic_cast<TWorkbenchTreeItem*>(dataTree_->SelectedItem())) {
        if (selected->GetProjectGUID() == savedGuid_) return;
    }
    TDataTreeItem* const root = GetRootItem();
    if (root == nullptr) return;
    root->LoadItems(false, false, false);
    TProjectItem* const project = FindBelow<TProjectItem>(
        *root, [&](const TProjectItem& item) { return EqualsNoCase(item.ProjectGUID, savedGuid_); });
    if (project != nullptr) dataTree_->SelectItem(*project);
}

}  // namespace velmora
