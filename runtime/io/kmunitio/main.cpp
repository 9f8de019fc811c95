// kmunitio: the I/O cards of bus units on serial lines as points.
#include "runtime/io/kmunitio/kmunit_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "kmunitio",
        .title = "Velmora-4 Runtime KM-01 I/O Task.",
        .version = "4.0.27.31",
        .entries = {InputEntry(5), OutputEntry(6)},
        .requiredTables = kIoTables,
    };
    return RunTask<kmunit::KmunitIo>(profile, argc, argv);
}
