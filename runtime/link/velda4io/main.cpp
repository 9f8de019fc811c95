// velda4io: reads and writes the points of other nodes as if they were a device's.
#include "runtime/link/velda4io/peer_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "velda4io",
        .title = "Velmora-4 Runtime Nodes I/O Task.",
        .version = "4.0.27.6",
        .entries = {InputEntry(72), OutputEntry(73)},
        .requiredTables = TableFlags::Points | TableFlags::Devices,
        .wording = {.indexedTraces = kPlainTraces,
                    .usage = "Usage: velda4io -A number [-g level] [-i number]\n"
                             "Options:\n"
                             "  -A number  Set Runtime administrator ID. Required option.\n"
                             "  -g level   Set initial log level. Default 6.\n"
                             "  -i number  Set input task ID. Default 72.\n"
                             "  -o number  Set output task ID. Default 73.\n"},
    };
    return RunTask<PeerIo>(profile, argc, argv);
}
