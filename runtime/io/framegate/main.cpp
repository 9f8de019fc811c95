// framegate: the node as an FT3 slave.
#include "runtime/io/framegate/frame_gate.h"

int main(int argc, char** argv) {
    using namespace velmora;
    const TaskProfile profile{
        .name = "framegate",
        .title = "Velmora-4 Runtime FT3 Server.",
        .version = "4.0.27.42",
        .entries = {ServerEntry(3, "")},
        .events = kCycleTaskEvents & ~TaskEvtMask(TaskEvt::LogCfg),
        .requiredTables = kServerTables,
        .wording = {.indexedTraces = kIndexedTraces & ~TaskEvtMask(TaskEvt::Cfg)},
    };
    return RunTask<ft3::FrameGate>(profile, argc, argv);
}
