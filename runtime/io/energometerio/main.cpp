// energometerio: reads CE300-family electricity meters into points.
#include "runtime/io/energometerio/energometer_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "energometerio",
        .title = "Velmora-4 Runtime CE303 I/O Task.",
        .version = "4.0.27.5",
        .entries = {InputEntry(79, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<EnergometerIo>(profile, argc, argv);
}
