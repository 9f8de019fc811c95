// The sample server as a program. Like the real one, it asks its clients to let go when it is told to stop.
#include "platform/os/stop_signals.h"
#include "server/projecthubsvc/tests/programs/sample_hub.h"

int main() {
    using namespace velmora;
    const int stop = WatchStopSignals();
    SampleHub hub;
    hub.Server().Start();
    WaitAny({stop}, kForever);
    hub.Notify(0, CM_SHUTDOWN_REQUEST, {});
}
