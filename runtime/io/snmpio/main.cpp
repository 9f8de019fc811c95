// snmpio: variables of SNMP agents as points, and output points written with SET.
#include "runtime/io/snmpio/snmp_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "snmpio",
        .title = "Velmora-4 Runtime SNMP I/O Task.",
        .version = "4.0.20.12",
        .entries = {InputEntry(51, ""), OutputEntry(69)},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<snmp::SnmpIo>(profile, argc, argv);
}
