// plcvm: runs the node's control programs once in every work cycle.
#include "runtime/plcvm/task/vm_task_context.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "plcvm",
        .title = "Velmora-4 Runtime IEC 61131-3 Virtual Machine.",
        .version = "4.0.27.15",
        .entries = {{.taskId = 23}},
        .events = TaskEvtMask(TaskEvt::Cfg, TaskEvt::Work, TaskEvt::Stop, TaskEvt::LogSet),
        .requiredTables = TableFlags::Points | TableFlags::Tasks | TableFlags::Programs,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<VmTaskContext>(profile, argc, argv);
}
