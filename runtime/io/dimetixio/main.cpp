// dimetixio: laser distance sensors as input and diagnostic points, and their tracking commands as outputs.
#include "runtime/io/dimetixio/dimetix_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "dimetixio",
        .title = "Velmora-4 Runtime Dimetix DLS-C(H)/FLS-C(H) I/O Task.",
        .version = "4.0.27.14",
        .entries = {InputEntry(62), OutputEntry(63)},
        .requiredTables = kIoTables,
    };
    return RunTask<dimetix::DimetixIo>(profile, argc, argv);
}
