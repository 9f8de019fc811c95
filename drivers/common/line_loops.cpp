#include "drivers/common/line_loops.h"

namespace velmora {
namespace {

// Returns early, having done nothing, when the worker is stopped or woken. Nothing is dropped before a wait: what
// follows the gap that ended a frame is the next request, also after one left unanswered (a master that expects no
// reply goes on at once), and so is one that comes while new options are taken; a master that asks again only after
// its time-out would lose a turn. Stale input goes when the port opens, and the echo of a reply as it is sent.
void RespondToNextFrame(const Worker& worker, SerialPort& port, std::span<std::byte> buffer, RespondingLine& line,
                        OptionsInFrame newOptions) {
    constexpr int kInput = 2;
    if (WaitAny({worker.StopFd(), worker.WakeFd(), port.Fd()}, kForever) != kInput) return;
    // The wake-up is left for the loop, which takes it with the options.
    const int interrupt = newOptions == OptionsInFrame::CutIt ? worker.WakeFd() : kNoDescriptor;
    const IoResult read =
        port.Read(buffer, {.firstByte = kNoWait, .gap = SerialTiming{port.Options()}.lastByte, .interrupt = interrupt});
    if (!read.Ok()) return;
    // The rest of a frame longer than the buffer is no request.
    if (read.count == buffer.size()) port.DropInput();
    line.Respond(buffer.first(read.count));
}

}  // namespace

void RunPollLoop(const Worker& worker, PolledLine& line) {
    const std::chrono::milliseconds retryPeriod = RetryPeriod();
    do {
        line.TakeNewOptions();
        line.Open();
    } while (line.RunPass() &&
             worker.Idle(line.IsOpen() ? Deadline::FromTimeout(line.ScanDelay()) : Deadline{retryPeriod}));
}

void RunRespondLoop(const Worker& worker, SerialPort& port, std::span<std::byte> buffer, RespondingLine& line,
                    OptionsInFrame newOptions) {
    const std::chrono::milliseconds retryPeriod = RetryPeriod();
    const auto runRound = [&]() -> Deadline {
        line.TakeNewOptions();
        if (!port.Open()) return retryPeriod;
        RespondToNextFrame(worker, port, buffer, line, newOptions);
        return port.IsOpen() ? kNoWait : Deadline{kPauseAfterFailure};
    };
    while (worker.Idle(runRound())) {
    }
}

void RunSessionLoop(const Worker& worker, SessionLine& line) {
    const std::chrono::milliseconds retryPeriod = RetryPeriod();
    for (Deadline nextAttempt = kNoWait; Pause({nextAttempt, worker.StopFd()});) {
        nextAttempt = retryPeriod;
        if (!line.Connect()) continue;
        line.Converse();
        nextAttempt = retryPeriod;
    }
}

}  // namespace velmora
