#include "desktop/workbench/tree/registration.h"

#include "desktop/workbench/tree/branches/register_branches.h"
#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/module/tree_module.h"

namespace velmora {

void RegisterProjectTreeClasses() {
    RegisterProjectActions();
    RegisterProjectTreeBranches();
    // The module may have been made before a class came: its instances take the classes now registered.
    TreeModule().CreateActions();
}

}  // namespace velmora
