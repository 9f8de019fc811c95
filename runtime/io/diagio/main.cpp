// diagio: the health of this computer in the node's diagnostic area, and as points.
#include "runtime/io/diagio/diag_io.h"
#include "runtime/io/frame/line_task.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "diagio",
        .title = "Velmora-4 Runtime Equipment Diagnostic I/O Task.",
        .version = "4.0.27.12",
        .entries = {InputEntry(18)},
        .requiredTables = kIoTables,
    };
    return RunTask<diag::DiagIo>(profile, argc, argv);
}
