// isomonitorio: insulation monitors, one a serial line, as input and diagnostic points.
#include "runtime/io/isomonitorio/isomonitor_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    static const FrameMessages kMessages = [] {
        FrameMessages messages = kEnglishMessages;
        messages.dumpEnd.format = "***  End of %s configuration  ***\n";
        return messages;
    }();
    const TaskProfile profile{
        .name = "isomonitorio",
        .title = "Velmora-4 Runtime ISOMONITOR I/O Task.",
        .version = "4.0.22.1",
        .entries = {InputEntry(88, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces, .messages = &kMessages},
    };
    return RunTask<isomonitor::IsomonitorIo>(profile, argc, argv);
}
