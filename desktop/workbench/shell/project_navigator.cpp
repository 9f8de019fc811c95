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

class TProjectNavigator : public IWorkbenchNavigator {
public:
    explicit TProjectNavigator(TRootType rootType) : source_{NewOwned<TProjectTreeSource>()}, rootType_{rootType} {
        source_->SetReadOnly(false);
        source_->SetServers(&RecentServers);
    }

    TDataTreeSource& Source() override { return *source_; }

    void OpenProject(const std::string& server, const std::string& projectGuid, bool /*select*/,
                     const std::string& projectName) override {
        if (server.empty() || projectGuid.empty()) return;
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
        if (type == TRootType::rtSimple) {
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
