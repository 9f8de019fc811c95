// superflo2eio: reads SuperFlo IIE flow computers into points.
#include "runtime/io/superflo2eio/superflo2e_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "superflo2eio",
        .title = "Velmora-4 Runtime SuperFlo-IIE I/O Task.",
        .version = "4.0.27.14",
        .entries = {InputEntry(47, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<Superflo2eIo>(profile, argc, argv);
}
