// pschmeterio: reads PSCh-3TA and SEB-2A electricity meters into points.
#include "runtime/io/pschmeterio/pschmeter_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "pschmeterio",
        .title = "Velmora-4 Runtime PSCH-3TA I/O Task.",
        .version = "4.0.27.17",
        .entries = {InputEntry(52, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<PschmeterIo>(profile, argc, argv);
}
