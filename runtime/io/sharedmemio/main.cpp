// sharedmemio: points of the node computed from other points: the first healthy source, logical OR and AND, copies.
#include "runtime/io/frame/line_task.h"
#include "runtime/io/sharedmemio/selector.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "sharedmemio",
        .title = "Velmora-4 Runtime SHM I/O Task.",
        .version = "4.0.22.7",
        .entries = {InputEntry(25, ""), OutputEntry(26, "")},
        .events = 0x2000016,
        .requiredTables = kIoTables,
    };
    return RunTask<selector::Selector>(profile, argc, argv);
}
