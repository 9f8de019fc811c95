// mercuryio: reads Mercury 230 electricity meters into points.
#include "runtime/io/mercuryio/mercury_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "mercuryio",
        .title = "Velmora-4 Runtime Mercury 230 I/O Task.",
        .version = "4.0.27.14",
        .entries = {InputEntry(54, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<MercuryIo>(profile, argc, argv);
}
