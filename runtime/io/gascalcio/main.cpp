// gascalcio: reads SPG761 gas calculators into points.
#include "runtime/io/gascalcio/gascalc_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "gascalcio",
        .title = "Velmora-4 Runtime SPG761 I/O Task.",
        .version = "4.0.27.14",
        .entries = {InputEntry(53, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<GascalcIo>(profile, argc, argv);
}
