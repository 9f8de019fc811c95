// heatcalcio: reads SPT961 heat calculators into points.
#include "runtime/io/heatcalcio/heatcalc_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "heatcalcio",
        .title = "Velmora-4 Runtime SPT961 I/O Task.",
        .version = "4.0.20.12",
        .entries = {InputEntry(27, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<HeatcalcIo>(profile, argc, argv);
}
