// fileio: rows of CSV files dropped into folders, with their times, into the node's HISTORY queue.
#include "runtime/io/fileio/file_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "fileio",
        .title = "Velmora-4 Runtime Files I/O Task.",
        .version = "4.0.27.8",
        .entries = {InputEntry(20, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces, .listsDaemonOption = false},
    };
    return RunTask<file::FileIo>(profile, argc, argv);
}
