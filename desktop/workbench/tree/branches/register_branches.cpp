#include "desktop/workbench/tree/branches/register_branches.h"

#include "desktop/workbench/tree/archives/archive_items.h"
#include "desktop/workbench/tree/branches/object_actions.h"
#include "desktop/workbench/tree/devices/device_items.h"
#include "desktop/workbench/tree/events/event_items.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/folders/folder_items.h"
#include "desktop/workbench/tree/media/media_items.h"
#include "desktop/workbench/tree/nodes/node_items.h"
#include "desktop/workbench/tree/nodes/task_items.h"
#include "desktop/workbench/tree/points/point_items.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "desktop/workbench/tree/users/user_items.h"

namespace velmora {

void RegisterProjectTreeBranches() {
    RegisterNodeBranch();
    RegisterTaskBranch();
    RegisterDeviceBranch();
    RegisterPointBranch();
    RegisterEventBranch();
    RegisterUserBranch();
    RegisterFolderBranch();
    RegisterAggrBranch();
    RegisterProgramBranch();
    RegisterSchemeBranch();
    RegisterMediaBranch();
    RegisterArchiveBranch();
    RegisterObjectActions();
}

}  // namespace velmora
