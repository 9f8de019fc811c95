// The two costs that every work cycle pays many times: waking another process and being woken by it, and a log call
// that the level drops.
#include <unistd.h>

#include <stdexcept>

#include "bench/support/report.h"
#include "core/ipc/ipc.h"
#include "core/log/log.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora::bench {
namespace {

constexpr int kRuns = 41;
constexpr int kRoundTripsPerRun = 500;
constexpr int kLogCallsPerRun = 200'000;
constexpr int kTaskTimeoutMs = 500;
constexpr double kAllowedPipeRoundTrips = 1.5;
constexpr std::chrono::nanoseconds kAllowedLogCall{5};

void Require(bool succeeded, const char* action) {
    if (!succeeded) throw std::runtime_error{action};
}

class Pipe {
public:
    Pipe() {
        int ends[2] = {};
        Require(::pipe(ends) == 0, "create a pipe");
        reader_ = Descriptor{ends[0]};
        writer_ = Descriptor{ends[1]};
    }

    bool Signal() const { return ::write(writer_.Fd(), "!", 1) == 1; }

    bool Wait() const {
        char signal = 0;
        return ::read(reader_.Fd(), &signal, 1) == 1;
    }

private:
    Descriptor reader_;
    Descriptor writer_;
};

class PipeEcho {
public:
    void RoundTrip() const { Require(request_.Signal() && answer_.Wait(), "pipe round trip"); }

private:
    int Echo() const {
        while (request_.Wait()) answer_.Signal();
        return 0;
    }

    Pipe request_;
    Pipe answer_;
    ChildProcess peer_ = ChildProcess::Fork([this] { return Echo(); });
};

// As between a task and its administrator: each waits, with a time-out, for an event of its own in shared memory.
class EventEcho {
public:
    EventEcho() {
        Require(IpcCreateShm("events", sizeof(Events), 0, shm_) == kIpcCreated, "create a section");
        Require(IpcCreateEvent({}, 0, Shared().answer) == kIpcCreated, "create an event");
        peer_.emplace(ChildProcess::Fork([this] { return Echo(); }));
        Require(IpcWaitEvent(Shared().answer, -1) == 1, "start the peer");
    }

    void RoundTrip() const {
        Require(IpcSetEvent(Shared().request) == 0, "signal");
        while (IpcWaitEvent(Shared().answer, kTaskTimeoutMs) != 1) Require(peer_->IsRunning(), "answer");
    }

private:
    struct Events {
        IpcEventRecord request;
        IpcEventRecord answer;
    };

    Events& Shared() const { return *reinterpret_cast<Events*>(shm_.data); }

    int Echo() {
        IpcCreateEvent({}, 0, Shared().request);
        // Not IpcSetEvent: a forked copy would take its parent's event for its own, which a real task cannot.
        while (SignalEvent(Shared().answer)) {
            while (IpcWaitEvent(Shared().request, kTaskTimeoutMs) == 0) continue;
        }
        return 0;
    }

    IpcShmRecord shm_;
    std::optional<ChildProcess> peer_;
};

template <typename Echo>
Seconds TimeRoundTrip(const Echo& echo) {
    const Seconds run = Time([&] {
        for (int i = 0; i < kRoundTripsPerRun; ++i) echo.RoundTrip();
    });
    return run / kRoundTripsPerRun;
}

// The two kinds take turns, so that a change of the machine's load meets both.
void MeasureRoundTrips(Report& report) {
    const PipeEcho pipes;
    const EventEcho events;
    std::vector<Seconds> pipeTimes;
    std::vector<Seconds> eventTimes;
    for (int run = 0; run < kRuns; ++run) {
        pipeTimes.push_back(TimeRoundTrip(pipes));
        eventTimes.push_back(TimeRoundTrip(events));
    }
    report.Ratio("signal and answer", Percentile(eventTimes, 0.5), "bare pipe round trip", Percentile(pipeTimes, 0.5),
                 kAllowedPipeRoundTrips);
}

void MeasureDroppedLogCall(Report& report) {
    LogSetLevel(kLogRuntime);
    const Seconds run = MedianTime(kRuns, [] {
        for (int i = 0; i < kLogCallsPerRun; ++i) Keep(LogPrintf(kLogDebug, "Point %d is %s.\n", i, "good"));
    });
    report.AtMost("log call below the level", run / kLogCallsPerRun, kAllowedLogCall);
}

}  // namespace
}  // namespace velmora::bench

int main() {
    velmora::EnterSandbox();
    velmora::bench::Report report;
    velmora::bench::MeasureRoundTrips(report);
    velmora::bench::MeasureDroppedLogCall(report);
    return report.ExitCode();
}
