// superflo21io: reads SuperFlo 21B flow computers into points.
#include "runtime/io/superflo21io/superflo21_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "superflo21io",
        .title = "Velmora-4 Runtime SuperFlo-21B I/O Task.",
        .version = "4.0.20.9",
        .entries = {InputEntry(64, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<Superflo21Io>(profile, argc, argv);
}
