#include "drivers/common/line_loops.h"

namespace velmora {
namespace {

// Returns early, having done nothing, when the worker is stopped or woken. A request that comes meanwhile, while new
// options are taken, is kept for the next round: a master that asks again only after its time-out would lose a turn.
void RespondToNextFrame(const Worker& worker, SerialPort& port, std::span<std::byte> buffer, RespondingLine& line) {
    constexpr int kInput = 2;
    port.DropInput();
    if (WaitAny({worker.StopFd(), worker.WakeFd(), port.Fd()}, kForever) != kInput) return port.KeepInput();
    const IoResult read = port.Read(buffer, {.firstByte = kNoWait, .gap = SerialTiming{port.Options()}.lastByte});
    if (read.Ok()) line.Respond(buffer.first(read.count));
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

void RunRespondLoop(const Worker& worker, SerialPort& port, std::span<std::byte> buffer, RespondingLine& line) {
    const std::chrono::milliseconds retryPeriod = RetryPeriod();
    const auto runRound = [&]() -> Deadline {
        line.TakeNewOptions();
        if (!port.Open()) return retryPeriod;
        RespondToNextFrame(worker, port, buffer, line);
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
