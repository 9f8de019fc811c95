// velda3gate: serves the node's points to clients of the previous generation, and takes their commands.
#include "runtime/link/velda3gate/legacy_gate.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "velda3gate",
        .title = "Velmora-4 Runtime Velmora-3 Data Server.",
        .version = "4.0.27.12",
        .entries = {ServerEntry(42, "")},
        .requiredTables = kServerTables,
        .wording = {.listsDaemonOption = false},
    };
    return RunTask<LegacyGate>(profile, argc, argv);
}
