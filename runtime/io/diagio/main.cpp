// diagio: the health of this computer in the node's diagnostic area, and as points.
#include "runtime/io/diagio/diag_io.h"
#include "runtime/io/frame/line_task.h"

int main(int argc, char** argv) {
    using namespace velmora;
    static const FrameMessages kMessages = [] {
        FrameMessages messages = kEnglishMessages;
        messages.noWorkSegment.format = "Unabel to open SHM. Error code %d. %s.\n";
        messages.updating.format = "UpdateConfig(): nApplyAreas = 0x%04X\n";
        return messages;
    }();
    const TaskProfile profile{
        .name = "diagio",
        .title = "Velmora-4 Runtime Equipment Diagnostic I/O Task.",
        .version = "4.0.27.12",
        .entries = {InputEntry(18)},
        .requiredTables = kIoTables,
        .wording = {.messages = &kMessages},
    };
    return RunTask<diag::DiagIo>(profile, argc, argv);
}
