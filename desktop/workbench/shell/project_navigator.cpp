// Until the project tree registers its own, the navigators show the tree of servers and projects; opening a project
// narrows it to that project and opens the project's server module, which logs in.
#include <memory>
#include <unordered_map>

#include "desktop/common/browse/project_tree.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/navigator_source.h"
#include "desktop/workbench/shell/output_pane.h"
#include "desktop/workbench/shell/shell_plugins.h"
#include "desktop/workbench/shell/workbench_settings.h"
#include "desktop/workbench/startup_values.h"
#include "platform/controls/services/desktop_services.h"

namespace velmora {
namespace {

bool IsBrowseType(TRootType type) {
    return type != TRootType::rtSimple && type != TRootType::rtExpert;
}

class TProjectNavigator : public IWorkbenchNavigator {
public:
    explicit TProjectNavigator(TRootType rootType) : source_{NewOwned<TProjectTreeSource>()}, rootType_{rootType} {
        source_->SetReadOnly(false);
        source_->SetServers(&RecentServers);
        if (rootType == TRootType::rtBrowsePoint) source_->SetSourceType(TProjectTreeSourceType::stPoints);
    }

    TDataTreeSource& Source() override { return *source_; }

    void OpenProject(const std::string& server, const std::string& projectGuid, bool /*select*/,
                     const std::string& projectName) override {
        if (server.empty() || projectGuid.empty()) return;
        if (IsBrowseType(rootType_)) {
            // A chooser's tree: the project alone, opened by the chooser's own module.
            shown_ = TRecentProject{.server = server, .key = projectGuid, .name = projectName};
            Narrow();
            return;
        }
        TVelServerModule& module = WorkbenchModule(server, projectGuid);
        try {
            module.OpenProject();
            module.Login(true, 0);
        } catch (const std::exception& error) {
            source_->ErrorMsgFmt("Не удается открыть проект \"%s\" на \"%s\":\r\r%s."_cp, error,
                                 projectName.empty() ? projectGuid : projectName, server, std::string{error.what()});
            return;
        }
        const std::string name = !module.ProjectName.empty() ? module.ProjectName
                                 : !projectName.empty()      ? projectName
                                                             : projectGuid;
        shown_ = TRecentProject{.server = server, .key = projectGuid, .name = name};
        if (rootType_ == TRootType::rtSimple) Narrow();
        RecentProjects.AddProject(server, projectGuid, shown_->name);
        if (OnChangeProject) OnChangeProject();
    }

    bool CloseQuery() override { return true; }
    TRootType RootType() const override { return rootType_; }
    void SetRootType(TRootType type) override {
        if (type == rootType_) return;
        rootType_ = type;
        source_->SetSourceType(type == TRootType::rtBrowsePoint ? TProjectTreeSourceType::stPoints
                                                                : TProjectTreeSourceType::stNodes);
        if (type == TRootType::rtSimple || (IsBrowseType(type) && type != TRootType::rtBrowseProject)) {
            Narrow();
        } else {
            source_->ServerName.clear();
            source_->ProjectGUID.clear();
            source_->ProjectName.clear();
            source_->Refresh(true);
        }
        if (OnAfterChangeRootType) OnAfterChangeRootType();
    }
    TGroupMode GroupMode() const override { return groupMode_; }
    void SetGroupMode(TGroupMode mode) override { groupMode_ = mode; }
    std::optional<TRecentProject> ShownProject() const override { return shown_; }
    void OpenDatabaseFile(const std::filesystem::path& /*file*/) override {}
    bool ImportMedia(TDataTreeItem& /*target*/, const std::filesystem::path& /*file*/) override { return false; }

    std::optional<TRecentProject> ProjectOf(const TDataTreeItem& item) const override {
        const auto* project = dynamic_cast<const project_tree::TProjectItem*>(&item);
        if (project == nullptr) return std::nullopt;
        return TRecentProject{
            .server = project->GetServerName(), .key = project->GetProjectGUID(), .name = project->GetProjectName()};
    }

    TDataTreeItem* AddServer(const std::string& name) override {
        TDataTreeItem* root = source_->GetRootItem();
        if (root == nullptr || name.empty()) return nullptr;
        root->LoadItems(false, false, false);
        auto* network = dynamic_cast<project_tree::TNetworkItem*>(root->FindItemValue(
            project_tree::kNetwork, TDataTreeFindParam::fpItemType, {TDataTreeFindOption::foOnlyChildren}));
        if (network == nullptr) return nullptr;
        network->LoadItems(false, false, false);
        network->AddServer(name, "");
        RecentServers.AddServer(name);
        return network->FindItemText(name, TDataTreeFindParam::fpDisplayName,
                                     {TDataTreeFindOption::foWholeWord, TDataTreeFindOption::foOnlyChildren});
    }

private:
    // The tree shows the open project alone.
    void Narrow() {
        if (!shown_) return;
        source_->ServerName = shown_->server;
        source_->ProjectGUID = shown_->key;
        source_->ProjectName = shown_->name;
        source_->Refresh(true);
    }

    Owned<TProjectTreeSource> source_;
    TRootType rootType_;
    TGroupMode groupMode_ = TGroupMode::gmAggrs;
    std::optional<TRecentProject> shown_;
};

}  // namespace

TVelServerModule& WorkbenchModule(const std::string& server, const std::string& projectGuid) {
    TVelServerModule& module = ServerModuleList().FindOrCreate(server, projectGuid);
    // The status bar follows the module's notices; nothing polls it.
    static std::unordered_map<const TVelServerModule*, std::unique_ptr<TVelCallbackLink>> links;
    if (auto& link = links[&module]; link == nullptr) {
        link = std::make_unique<TVelCallbackLink>();
        link->OnCallback = [](TVelServerCallback&, const TVelCallbackMessage&) { RequestActionUpdate(); };
        module.Callback().AddLink(*link);
    }
    ServerModuleServices& services = module.Services;
    if (!services.output) services.output = [](const std::string& line) { OutputAdd(line); };
    if (!services.changeUserPrompt && Plugins().changeUser) services.changeUserPrompt = Plugins().changeUser;
    services.localServerInstalled = StartupValues().localServerInstalled;
    services.deviceDelimiter = Settings().deviceDelimiter;
    services.showWarnings = Settings().projectCompilerWarnings;
    services.showHints = Settings().projectCompilerHints;
    return module;
}

std::unique_ptr<IWorkbenchNavigator> MakeNavigator(TRootType rootType) {
    if (Plugins().navigator) return Plugins().navigator(rootType);
    return std::make_unique<TProjectNavigator>(rootType);
}

}  // namespace velmora
