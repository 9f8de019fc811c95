// optilogicio: Optilogic processor and I/O modules, over Modbus.
#include "runtime/io/optilogicio/optilogic_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "optilogicio",
        .title = "Velmora-4 Runtime Optilogic I/O Task.",
        .version = "4.0.27.2",
        .entries = {InputEntry(84), OutputEntry(85)},
        .requiredTables = kIoTables,
        .wording = {.logLevel = "LogLevel"},
    };
    return RunTask<optilogic::OptilogicIo>(profile, argc, argv);
}
