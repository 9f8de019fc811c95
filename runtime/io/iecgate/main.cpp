// iecgate: the node as an IEC 60870-5-101 and -104 controlled station.
#include "runtime/io/iecgate/iec_gate.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "iecgate",
        .title = "Velmora-4 Runtime IEC 60870 Server.",
        .version = "4.0.20.9",
        .entries = {ServerEntry(76)},
        .requiredTables = kServerTables,
    };
    return RunTask<iec60870::IecGate>(profile, argc, argv);
}
