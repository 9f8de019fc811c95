#include "platform/os/stop_signals.h"

#include <atomic>
#include <csignal>

#include "platform/os/wait.h"

namespace velmora {
namespace {

std::atomic<bool> stopRequested{false};

const LocalEvent& StopEvent() {
    // Never destroyed: a signal may come while the program exits.
    static const LocalEvent& event = *new LocalEvent;
    return event;
}

int CatchStopSignals() {
    const int fd = StopEvent().Fd();  // the handler must find the event made
    struct sigaction action {};
    action.sa_handler = [](int) { RequestProgramStop(); };
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
    return fd;
}

// Signalling a dead process's event writes to a FIFO without a reader, and a FIFO has no MSG_NOSIGNAL.
[[gnu::constructor]] void IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int WatchStopSignals() {
    static const int fd = CatchStopSignals();
    return fd;
}

bool StopRequested() {
    return stopRequested;
}

void RequestProgramStop() {
    stopRequested = true;
    StopEvent().Set();
}

}  // namespace velmora
