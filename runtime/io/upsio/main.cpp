// upsio: UPS units on serial lines or SNMP as points and in the node's diagnostic area, with their commands.
#include "runtime/io/upsio/ups_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "upsio",
        .title = "Velmora-4 Runtime UPS I/O Task.",
        .version = "4.0.27.24",
        .entries = {InputEntry(17), OutputEntry(68)},
        .requiredTables = kIoTables,
    };
    return RunTask<ups::UpsIo>(profile, argc, argv);
}
