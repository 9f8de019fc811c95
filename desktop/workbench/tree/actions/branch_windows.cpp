// What the branches of the tree ask of the windows: the choosers behind the link commands, and whether Shift is held
// as a command starts (a device duplicated with Shift takes its points along).
#include <QGuiApplication>

#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/tree/actions/tree_plugin.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/devices/device_items.h"

namespace velmora {

void InstallBranchWindows() {
    TreeBranchServices& services = BranchServices();
    services.browse = [](BrowseKind kind, const ProjectRef& project, std::int32_t& id) {
        switch (kind) {
            case BrowseKind::Point:
                return BrowsePoint(project.serverName, project.projectGuid, project.projectName, id);
            case BrowseKind::Program:
                return BrowseProgram(project.serverName, project.projectGuid, project.projectName, id);
            case BrowseKind::Scheme:
                return BrowseScheme(project.serverName, project.projectGuid, project.projectName, id);
            case BrowseKind::Event:
                return BrowseEvent(project.serverName, project.projectGuid, project.projectName, id);
        }
        return false;
    };
    services.chooseTemplate = [](const ProjectRef& project, std::int32_t& templateId) {
        return BrowseSchemeTemplate(project.serverName, project.projectGuid, project.projectName, templateId);
    };
    // The keyboard as it is now, not as the last event saw it: a menu entry chosen by mouse with Shift held.
    ShiftKeyHeldHook() = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };
}

}  // namespace velmora
