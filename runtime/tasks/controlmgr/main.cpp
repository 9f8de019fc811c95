// controlmgr: executes the control commands of operators, masters and other nodes.
#include "runtime/tasks/controlmgr/control_manager.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "controlmgr",
        .title = "Velmora-4 Runtime Control Manager.",
        .version = "4.0.22.21",
        .entries = {{.taskId = 57}},
        .requiredTables = TableFlags::Points | TableFlags::Nodes | TableFlags::Tasks | TableFlags::Events,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<ControlManager>(profile, argc, argv);
}
