#include "desktop/workbench/tree/commands/project_actions.h"

#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/top_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"

namespace velmora {
namespace {

using enum TProjectTreeRootType;

constexpr char kLocalServer[] = "127.0.0.1";
constexpr std::int64_t kProtectOn = 1;
constexpr std::int64_t kDefaultResources = 0xFFFF;

TWorkbenchTreeItem* Current(ITreeCommandTarget& target) {
    return target.CurrentItem(kCurrentItemFlags);
}

TWorkbenchTreeSource* SourceOf(ITreeCommandTarget& target, int flags = kCurrentItemFlags) {
    if (TWorkbenchTreeItem* const item = target.CurrentItem(flags)) {
        if (TWorkbenchTreeSource* const source = item->GetTreeSource()) return source;
    }
    return GetWorkbenchTreeSource(target.View());
}

bool IsOpened(const TProjectItem* project) {
    return project != nullptr && project->ItemsLoaded();
}

// The item of (server, project) below the parent, not looking into projects.
TProjectItem* FindProjectItem(const TDataTreeItem& parent, const std::string& serverName,
                              const std::string& projectGuid) {
    for (TDataTreeItem* const child : parent.Items()) {
        if (auto* const project = dynamic_cast<TProjectItem*>(child)) {
            if (project->ProjectGUID == projectGuid && project->GetServerName() == serverName) return project;
        } else if (TProjectItem* const found = FindProjectItem(*child, serverName, projectGuid)) {
            return found;
        }
    }
    return nullptr;
}

// Favourites.

class TFavoritesAddTo : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        if (item == nullptr) return false;
        const TWorkbenchTreeSource* const source = item->GetTreeSource();
        return dynamic_cast<TProjectItem*>(item) != nullptr || (source != nullptr && source->RootType() == rtSimple);
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        TWorkbenchTreeSource* const source = item != nullptr ? item->GetTreeSource() : nullptr;
        if (source == nullptr || source->Favorites() == nullptr) return;
        source->Favorites()->AddProject(item->GetServerName(), item->GetProjectGUID(), item->GetProjectName());
    }
};

class TFavoritesOrganize : public TTreeAction {
public:
    TFavoritesOrganize() { DisableIfNoHandler = false; }
    bool HandlesTarget(ITreeCommandTarget& /*target*/) override { return true; }
    void UpdateTarget(ITreeCommandTarget& target) override {
        const IProjectList* const favorites = List(target);
        Enabled = favorites != nullptr && favorites->Count() > 0 && TreeServices().organizeFavorites;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        IProjectList* const favorites = List(target);
        if (favorites != nullptr && TreeServices().organizeFavorites) TreeServices().organizeFavorites(*favorites);
    }

private:
    static IProjectList* List(ITreeCommandTarget& target) {
        TWorkbenchTreeSource* const source = SourceOf(target);
        return source != nullptr ? source->Favorites() : nullptr;
    }
};

class TFavoritesClear : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override { return List(target) != nullptr; }
    void UpdateTarget(ITreeCommandTarget& target) override { Enabled = List(target)->Count() > 0; }
    void ExecuteTarget(ITreeCommandTarget& target) override { List(target)->Clear(); }

private:
    static IProjectList* List(ITreeCommandTarget& target) {
        TWorkbenchTreeItem* const item = Current(target);
        TWorkbenchTreeSource* const source = item != nullptr ? item->GetTreeSource() : nullptr;
        return source != nullptr ? source->Favorites() : nullptr;
    }
};

class TFavoritesOpen : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        const TWorkbenchTreeItem* const item = Current(target);
        return item != nullptr && item->ItemType() == item_type::kFavoriteProject;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override { Current(target)->ClickItem(); }
};

// Commands of a tree source: the one set on the action, else the current item's or the view's.

class TProjectSourceAction : public TTreeAction {
public:
    Ref<TWorkbenchTreeSource> DataSource;

    bool HandlesTarget(ITreeCommandTarget& /*target*/) override { return true; }
    void UpdateTarget(ITreeCommandTarget& target) override { Enabled = Source(target) != nullptr; }

protected:
    TWorkbenchTreeSource* Source(ITreeCommandTarget& target) const {
        if (TWorkbenchTreeSource* const own = DataSource.Get()) return own;
        return SourceOf(target);
    }
    static void SelectNew(ITreeCommandTarget& target, TWorkbenchTreeItem* item) {
        if (item != nullptr) target.SelectItem(*item);
    }
};

class TProjectOpen : public TProjectSourceAction {
public:
    void UpdateTarget(ITreeCommandTarget& target) override {
        Enabled = Source(target) != nullptr && TreeServices().chooseProject;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        const auto& choose = TreeServices().chooseProject;
        if (source == nullptr || !choose) return;
        const Ref<TWorkbenchTreeSource> alive{source};
        ProjectChoice choice;
        if (!choose(*source, choice) || alive.Get() == nullptr) return;
        if (source->Servers() != nullptr) {
            if (TDataTreeItem* const root = source->GetRootItem()) {
                for (TDataTreeItem* const child : root->Items()) {
                    if (child->ItemType() == item_type::kNetwork) child->LoadItems(false, child->ItemsLoaded(), false);
                }
            }
        }
        if (!choice.projectGuid.empty()) {
            source->OpenProject(choice.serverName, choice.projectGuid, true, choice.projectName);
        } else if (!choice.fileName.empty()) {
            source->OpenProjectFile(choice.fileName);
        }
    }
};

class TProjectExpertMode : public TProjectSourceAction {
public:
    TProjectExpertMode() { Checkable = true; }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        if (source == nullptr) return;
        const TProjectTreeRootType type = source->RootType();
        if (Tag == 0) {
            source->SetRootType(type == rtSimple ? rtExpert : rtSimple);
        } else {
            source->SetRootType(type == rtExpert ? rtSimple : rtExpert);
        }
    }
    void UpdateTarget(ITreeCommandTarget& target) override {
        TProjectSourceAction::UpdateTarget(target);
        const TWorkbenchTreeSource* const source = Source(target);
        const bool expert = source != nullptr && source->RootType() == rtExpert;
        Checked = Enabled && (Tag == 0 ? !expert : expert);
    }
};

class TProjectGroupMode : public TProjectSourceAction {
public:
    TProjectGroupMode() { Checkable = true; }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        if (source == nullptr) return;
        // Either instance switches between the two; they differ in which state shows checked.
        const bool grouped = source->GroupMode() == TProjectTreeGroupMode::gmTables;
        source->SetGroupMode(grouped ? TProjectTreeGroupMode::gmAggrs : TProjectTreeGroupMode::gmTables);
    }
    void UpdateTarget(ITreeCommandTarget& target) override {
        const TWorkbenchTreeSource* const source = Source(target);
        Enabled = source != nullptr;
        const bool grouped = source != nullptr && source->GroupMode() == TProjectTreeGroupMode::gmTables;
        Checked = Enabled && (Tag == 0 ? !grouped : grouped);
    }
};

class TProjectSaveAll : public TProjectSourceAction {
public:
    void UpdateTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        Enabled = source != nullptr && source->RootItem() != nullptr && source->IsModified(source->RootItem());
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        if (TWorkbenchTreeSource* const source = Source(target)) source->SaveChanges();
    }
};

class TProjectRefresh : public TProjectSourceAction {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        if (source == nullptr) return;
        try {
            source->Refresh(false);
        } catch (const std::exception& error) {
            HandleException(error);
        }
    }
};

class TProjectRefreshAll : public TProjectSourceAction {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override {
        if (TWorkbenchTreeSource* const source = Source(target)) source->Refresh(true);
    }
};

class TProjectCloseAll : public TProjectSourceAction {
public:
    void UpdateTarget(ITreeCommandTarget& target) override {
        Enabled = false;
        if (ServerModuleList().AnyConnected({})) {
            Enabled = true;
            return;
        }
        TWorkbenchTreeItem* const item = target.CurrentItem(kCurrentItemFlags | ITreeCommandTarget::kAskParents);
        if (item == nullptr) return;
        const TProjectItem* const project = item->GetProjectItem();
        const TServerItem* const server = item->GetServerItem();
        Enabled = IsOpened(project) || (server != nullptr && server->ItemsLoaded());
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        if (source != nullptr && source->CanRefresh()) source->CloseAll();
    }
};

class TAddServer : public TProjectSourceAction {
public:
    void UpdateTarget(ITreeCommandTarget& target) override {
        Enabled = Source(target) != nullptr && TreeServices().browseServer;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        const auto& browse = TreeServices().browseServer;
        std::string name;
        if (source == nullptr || !browse || !browse(name)) return;
        SelectNew(target, source->AddServer(name, false));
    }
};

class TNewEmptyProject : public TProjectSourceAction {
public:
    void UpdateTarget(ITreeCommandTarget& target) override { Enabled = Source(target) != nullptr && HasWizard(); }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        if (source == nullptr) return;
        std::string server = ServerOf(target);
        SelectNew(target, Run(*source, server));
    }

protected:
    virtual bool HasWizard() const { return static_cast<bool>(TreeServices().newEmptyProject); }
    virtual TProjectItem* Run(TWorkbenchTreeSource& source, std::string& server) {
        return source.NewEmptyProject(server);
    }
    virtual std::string ServerOf(ITreeCommandTarget& target) {
        const TWorkbenchTreeItem* const item = Current(target);
        const std::string server = item != nullptr ? item->GetServerName() : std::string{};
        return server.empty() ? std::string{kLocalServer} : server;
    }
};

class TNewBackupProject : public TNewEmptyProject {
protected:
    bool HasWizard() const override { return static_cast<bool>(TreeServices().newProjectFromBackup); }
    TProjectItem* Run(TWorkbenchTreeSource& source, std::string& server) override {
        return source.NewProjectFromBackup(server);
    }
    std::string ServerOf(ITreeCommandTarget& target) override {
        return Tag != 0 ? std::string{kLocalServer} : TNewEmptyProject::ServerOf(target);
    }
};

// Kept as the menus show it: the command has nothing to do.
class TNewRedundantProject : public TProjectSourceAction {};

class TAddProject : public TProjectSourceAction {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeSource* const source = Source(target);
        if (source == nullptr) return;
        TFileDialog dialog = Dialog;
        if (!Dialogs().ChooseFile(dialog)) return;
        SelectNew(target, source->OpenProjectFile(dialog.fileName.string()));
    }
};

// Closing and opening a project.

class TProjectClose : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        return item != nullptr && (item->GetProjectItem() != nullptr || dynamic_cast<TServerItem*>(item) != nullptr);
    }
    void UpdateTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        auto* const server = dynamic_cast<TServerItem*>(item);
        Enabled = IsOpened(item->GetProjectItem()) || (server != nullptr && server->ItemsLoaded());
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        TWorkbenchTreeSource* const source = item->GetTreeSource();
        if (source == nullptr) return;
        if (source->RootType() == rtSimple) {
            if (source->CanRefresh()) source->CloseProject(item->GetServerName(), item->GetProjectGUID());
            return;
        }
        if (auto* const server = dynamic_cast<TServerItem*>(item)) {
            if (server->PrepareRefresh(true)) source->CloseServer(server->GetServerName());
            return;
        }
        if (item->PrepareRefresh(true)) source->CloseProject(item->GetServerName(), item->GetProjectGUID());
    }
};

class TProjectCollapse : public TProjectClose {
public:
    void UpdateTarget(ITreeCommandTarget& target) override {
        TProjectClose::UpdateTarget(target);
        Visible = Enabled;
    }
};

class TProjectAction : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override { return Project(target) != nullptr; }
    void UpdateTarget(ITreeCommandTarget& target) override { Enabled = IsOpened(Project(target)); }

protected:
    static TProjectItem* Project(ITreeCommandTarget& target) {
        TWorkbenchTreeItem* const item = Current(target);
        return item != nullptr ? item->GetProjectItem() : nullptr;
    }
};

class TProjectExpand : public TProjectAction {
public:
    void UpdateTarget(ITreeCommandTarget& target) override {
        Enabled = !IsOpened(Project(target));
        Visible = Enabled;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        TWorkbenchTreeSource* const source = item->GetTreeSource();
        if (source != nullptr && source->DataTree() != nullptr) source->DataTree()->Expand(*item);
    }
};

class TProjectInfo : public TProjectAction {
public:
    void UpdateTarget(ITreeCommandTarget& target) override {
        TProjectAction::UpdateTarget(target);
        Enabled = Enabled && TreeServices().projectInfo;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override { Project(target)->ShowInfo(); }
};

class TProjectEventLog : public TProjectAction {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override { Project(target)->ShowEventLog(); }
};

class TConfigCheck : public TProjectAction {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override { Project(target)->CheckConfiguration(); }
};

class TConfigApply : public TConfigCheck {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override { Project(target)->ApplyConfiguration(); }
};

class TChangeUser : public TProjectAction {
public:
    void UpdateTarget(ITreeCommandTarget& target) override {
        TProjectItem* const project = Project(target);
        Enabled = IsOpened(project);
        Visible = project->IsProtected();
    }
    void ExecuteTarget(ITreeCommandTarget& target) override { Project(target)->ChangeUser(); }
};

class TProtectProject : public TProjectAction {
public:
    bool HandlesTarget(ITreeCommandTarget& /*target*/) override { return true; }
    void UpdateTarget(ITreeCommandTarget& target) override {
        TProjectItem* const project = Project(target);
        if (project == nullptr) {
            Enabled = false;
            Visible = Tag == kProtectOn;
            return;
        }
        Enabled = IsOpened(project);
        Visible = (Tag == kProtectOn) != project->IsProtected();
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        if (TProjectItem* const project = Project(target)) project->SetProtection(Tag == kProtectOn);
    }
};

// Service jobs of a project or an archive.

class TServiceAction : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return TryGetProjectTarget(target) != nullptr || TryGetArchiveTarget(target) != nullptr;
    }
    void UpdateTarget(ITreeCommandTarget& target) override { Enabled = HandlesTarget(target) && Ready(); }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        if (TProjectItem* const project = TryGetProjectTarget(target)) {
            // The item is looked up again when asked: the tree can be rebuilt while the wizard is open.
            TWorkbenchTreeSource* const source = project->GetTreeSource();
            Run({.serverName = project->GetServerName(),
                 .projectGuid = project->ProjectGUID,
                 .projectName = project->ItemName(),
                 .closeQuery = [source, server = project->GetServerName(), guid = project->ProjectGUID] {
                     TDataTreeItem* const root = source != nullptr ? source->RootItem() : nullptr;
                     TProjectItem* const item = root != nullptr ? FindProjectItem(*root, server, guid) : nullptr;
                     return item == nullptr || item->PrepareRefresh(true);
                 }});
        } else if (TWorkbenchTreeItem* const archive = TryGetArchiveTarget(target)) {
            const ArchiveIdentity identity = dynamic_cast<IArchiveCommands&>(*archive).GetArchiveIdentity();
            Run({.serverName = archive->GetServerName(),
                 .projectGuid = archive->GetProjectGUID(),
                 .projectName = archive->GetProjectName(),
                 .archive = &identity});
        }
    }

protected:
    virtual bool Ready() const { return static_cast<bool>(TreeServices().serviceWizard); }
    virtual ServiceJob Job() const = 0;
    virtual TWorkbenchTreeItem* TryGetArchiveTarget(ITreeCommandTarget& target) {
        TWorkbenchTreeItem* const item = Current(target);
        return item != nullptr && item->ItemType() == item_type::kArchive && dynamic_cast<IArchiveCommands*>(item)
                   ? item
                   : nullptr;
    }
    virtual TProjectItem* TryGetProjectTarget(ITreeCommandTarget& target) {
        return dynamic_cast<TProjectItem*>(Current(target));
    }
    virtual void Run(const ServiceTarget& target) {
        if (const auto& wizard = TreeServices().serviceWizard) wizard(Job(), target);
    }
};

template <ServiceJob kJob>
class TServiceJobAction : public TServiceAction {
protected:
    ServiceJob Job() const override { return kJob; }
};

// One of the two forms of the same command.
template <ServiceJob kJob, bool kArchive>
class TServiceJobOf : public TServiceJobAction<kJob> {
protected:
    TWorkbenchTreeItem* TryGetArchiveTarget(ITreeCommandTarget& target) override {
        return kArchive ? TServiceJobAction<kJob>::TryGetArchiveTarget(target) : nullptr;
    }
    TProjectItem* TryGetProjectTarget(ITreeCommandTarget& target) override {
        return kArchive ? nullptr : TServiceJobAction<kJob>::TryGetProjectTarget(target);
    }
};

class TServiceEventLog : public TServiceJobAction<ServiceJob::Backup> {
protected:
    bool Ready() const override { return true; }
    TWorkbenchTreeItem* TryGetArchiveTarget(ITreeCommandTarget& /*target*/) override { return nullptr; }
    void Run(const ServiceTarget& /*target*/) override {}

public:
    void ExecuteTarget(ITreeCommandTarget& target) override {
        if (TProjectItem* const project = TryGetProjectTarget(target)) project->ShowEventLog();
    }
};

// Node commands.

class TNodeAction : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override { return Node(target) != nullptr; }
    void UpdateTarget(ITreeCommandTarget& target) override {
        TTreeAction::UpdateTarget(target);
        Visible = Tag >= 0;
    }

protected:
    static INodeCommands* Node(ITreeCommandTarget& target) {
        TWorkbenchTreeItem* const item = Current(target);
        return item != nullptr && item->ItemType() == item_type::kNode ? dynamic_cast<INodeCommands*>(item) : nullptr;
    }
};

class TNodeResourceToggle : public TNodeAction {
public:
    TNodeResourceToggle() { Checkable = true; }
    void UpdateTarget(ITreeCommandTarget& target) override {
        TNodeAction::UpdateTarget(target);
        const INodeCommands* const node = Node(target);
        Checked = Tag != 0 && Tag != kDefaultResources && (node->ResourceMask() & Tag) != 0;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        INodeCommands* const node = Node(target);
        if (Tag == 0) return;
        const auto bit = static_cast<std::int32_t>(Tag);
        node->ChangeResources(Tag == kDefaultResources ? bit : node->ResourceMask() ^ bit);
    }
};

class TNodeStartup : public TNodeAction {
public:
    TNodeStartup() { Checkable = true; }
    void UpdateTarget(ITreeCommandTarget& target) override {
        TNodeAction::UpdateTarget(target);
        Checked = Node(target)->IsStartup();
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        INodeCommands* const node = Node(target);
        if (node->IsStartup()) {
            node->RemoveStartup();
        } else {
            node->SetStartup();
        }
    }
};

class TNodeStartRuntime : public TNodeAction {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override { Node(target)->StartRuntime(); }
};

class TNodeShortcut : public TNodeAction {
public:
    void ExecuteTarget(ITreeCommandTarget& target) override { Node(target)->CreateShortcut(); }
};

template <class T>
void Register(std::string_view name) {
    RegisterTreeActionClass(name, [] { return std::make_unique<T>(); });
}

}  // namespace

void RegisterProjectActions() {
    Register<TFavoritesAddTo>("TFavoritesAddTo");
    Register<TFavoritesOrganize>("TFavoritesOrganize");
    Register<TFavoritesClear>("TFavoritesClear");
    Register<TFavoritesOpen>("TFavoritesOpen");
    Register<TProjectOpen>("TProjectOpen");
    Register<TProjectExpertMode>("TProjectExpertMode");
    Register<TProjectGroupMode>("TProjectGroupMode");
    Register<TProjectSaveAll>("TProjectSaveAll");
    Register<TProjectRefresh>("TProjectRefresh");
    Register<TProjectRefreshAll>("TProjectRefreshAll");
    Register<TProjectCloseAll>("TProjectCloseAll");
    Register<TAddServer>("TAddServer");
    Register<TNewEmptyProject>("TNewEmptyProject");
    Register<TNewBackupProject>("TNewBackupProject");
    Register<TNewRedundantProject>("TNewRedundantProject");
    Register<TAddProject>("TAddProject");
    Register<TProjectClose>("TProjectClose");
    Register<TProjectCollapse>("TProjectCollapse");
    Register<TProjectExpand>("TProjectExpand");
    Register<TProjectInfo>("TProjectInfo");
    Register<TProjectEventLog>("TProjectEventLog");
    Register<TConfigCheck>("TConfigCheck");
    Register<TConfigApply>("TConfigApply");
    Register<TChangeUser>("TChangeUser");
    Register<TProtectProject>("TProtectProject");
    Register<TServiceJobAction<ServiceJob::Backup>>("TServiceBackup");
    Register<TServiceJobAction<ServiceJob::Restore>>("TServiceRestore");
    Register<TServiceJobAction<ServiceJob::Update>>("TServiceUpdate");
    Register<TServiceEventLog>("TServiceEventLog");
    Register<TServiceJobOf<ServiceJob::Backup, false>>("TProjectBackup");
    Register<TServiceJobOf<ServiceJob::Restore, false>>("TProjectRestore");
    Register<TServiceJobOf<ServiceJob::Update, false>>("TProjectUpdate");
    Register<TServiceJobOf<ServiceJob::Backup, true>>("TArchiveBackup");
    Register<TServiceJobOf<ServiceJob::Restore, true>>("TArchiveRestore");
    Register<TServiceJobOf<ServiceJob::Update, true>>("TArchiveUpdate");
    Register<TNodeResourceToggle>("TNodeResourceToggle");
    Register<TNodeStartup>("TNodeStartup");
    Register<TNodeStartRuntime>("TNodeStartRuntime");
    Register<TNodeShortcut>("TNodeShortcut");
}

}  // namespace velmora
