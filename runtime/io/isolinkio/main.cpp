// isolinkio: registers of ISO 1745 stations on serial lines as points, and changed outputs written to them.
#include "runtime/io/isolinkio/isolink_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "isolinkio",
        .title = "Velmora-4 Runtime ISO 1745 I/O Task.",
        .version = "4.0.27.5",
        .entries = {InputEntry(70, ""), OutputEntry(71, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<isolink::IsolinkIo>(profile, argc, argv);
}
