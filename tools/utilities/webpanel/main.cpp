#include "core/text/options.h"
#include "platform/os/stop_signals.h"
#include "tools/utilities/webpanel/program.h"

int main(int argc, char** argv) {
    const int stop = velmora::WatchStopSignals();
    return velmora::webpanel::WebPanelMain(velmora::OptGetArgv(argc, argv), stop);
}
