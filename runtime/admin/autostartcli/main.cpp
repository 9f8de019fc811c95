#include "platform/os/stop_signals.h"
#include "runtime/admin/autostartcli/autostart.h"
#include "runtime/admin/common/command_line.h"

int main(int argc, char** argv) {
    velmora::LogInit(velmora::kLogRuntime, velmora::LogFormat::TextOnly);
    return velmora::AutostartMain(velmora::ProgramWords(argc, argv), velmora::WatchStopSignals());
}
