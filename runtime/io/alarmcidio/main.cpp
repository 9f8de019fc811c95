// alarmcidio: the event reports of alarm panels, taken by Contact ID receivers on serial lines, as points.
#include "runtime/io/alarmcidio/alarmcid_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "alarmcidio",
        .title = "Velmora-4 Runtime Contact ID I/O Task.",
        .version = "4.0.20.3",
        .entries = {InputEntry(78)},
        .requiredTables = kIoTables,
        .wording = {.logLevel = "LogLevel"},
    };
    return RunTask<alarmcid::AlarmcidIo>(profile, argc, argv);
}
