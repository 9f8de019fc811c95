// nmeaio: satellite navigation receivers on serial lines as points.
#include "runtime/io/nmeaio/nmea_io.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "nmeaio",
        .title = "Velmora-4 Runtime NMEA-0183 I/O Task.",
        .version = "4.0.27.14",
        .entries = {InputEntry(44, "")},
        .requiredTables = kIoTables,
        .wording = {.indexedTraces = kPlainTraces},
    };
    return RunTask<nmea::NmeaIo>(profile, argc, argv);
}
