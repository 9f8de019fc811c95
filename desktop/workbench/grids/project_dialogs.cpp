#include "desktop/workbench/grids/project_dialogs.h"

#include "desktop/workbench/dialogs/settings_dialogs.h"
#include "desktop/workbench/opc/opc_tree.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/shell/main_form.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

SettingsTarget TargetOf(TProjectItem& item) {
    return {.module = &item.ServerModule(),
            .itemText = item.GetDisplayName(),
            .serverName = item.GetServerName(),
            .projectGuid = item.GetProjectGUID(),
            .projectName = item.GetProjectName(),
            .report =
                [&item](std::string_view pattern, const std::exception& error) {
                    if (TDataTreeSource* const source = item.GetItemSource()) {
                        source->ErrorMsgFmt(pattern, error, std::string{error.what()});
                    }
                },
            .parent = TMainForm::Instance()};
}

}  // namespace

void RegisterProjectDialogs() {
    BranchServices().tableDialog = [](std::string_view table, TProjectItem& project) {
        const SettingsTarget target = TargetOf(project);
        if (table == "CFG_TIME_ZONE") return ShowTimeZoneDialog(target);
        if (table == "CFG_STATUS_BITS") return ShowStatusBitsDialog(target);
        if (table == "CFG_SEVERITY") return ShowSeverityDialog(target);
        if (table == "CFG_GRANTS") return ShowUserGrantsDialog(target);
        return false;
    };
    BranchServices().chooseOpcServer = [](std::string& server) {
        return BrowseOpcServer(server, TMainForm::Instance());
    };
    BranchServices().chooseOpcTag = [](const std::string& server, std::string& tag) {
        return BrowseOpcTag(server, tag, TMainForm::Instance());
    };
    TreeServices().projectInfo = [](TProjectItem& project) { ExecuteProjectInfo(TargetOf(project)); };
    TreeServices().projectProperties = [](TProjectItem& project) {
        SettingsTarget target = TargetOf(project);
        // An open project's own connection carries the login that the server asks for before the entry changes; a
        // project that is not open is shown through the server's connection.
        if (!target.module->IsConnected()) target.module = &ServerModuleList().FindOrCreateServer(target.serverName);
        return ExecuteProjectProps(
            {.project = std::move(target),
             .serverDisplayName = project.GetServerDisplayName(),
             .setAttributes = [&project](std::int32_t attributes) { project.SetAttributes(attributes); }});
    };
}

}  // namespace velmora
