// isomonitorio: insulation monitors, one a serial line, as input and diagnostic points.
#include "runtime/io/isomonitorio/isomonitor_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "isomonitorio",
        .title = "Velmora-4 Runtime ISOMONITOR I/O Task.",
        .version = "4.0.22.1",
        .entries = {InputEntry(88)},
        .requiredTables = kIoTables,
    };
    return RunTask<isomonitor::IsomonitorIo>(profile, argc, argv);
}
