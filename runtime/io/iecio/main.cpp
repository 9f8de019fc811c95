// iecio: the node as an IEC 60870-5-101 and -104 controlling station.
#include "runtime/io/iecio/iec_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "iecio",
        .title = "Velmora-4 Runtime IEC 60870 I/O Task.",
        .version = "4.0.27.4",
        .entries = {InputEntry(80), OutputEntry(81)},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces, .startNoun = "", .usageVersion = "4.0.27.2"},
    };
    return RunTask<iec60870::IecIo>(profile, argc, argv);
}
