// One request and its answer, with the retries that the line's options allow.
// Runs on the line's thread, which holds no lock meanwhile.
#pragma once

#include <chrono>
#include <functional>

#include "drivers/common/serial_port.h"

namespace velmora {

struct Transaction {
    enum class Outcome {
        Answered,
        Sent,  // a broadcast, which nobody answers
        Silent,
        Stopped,
    };

    Outcome outcome = Outcome::Silent;
    ByteView answer{};  // lies in the line's buffer until the next transaction
    std::chrono::milliseconds responseTime{};
    int timeouts = 0;  // attempts that got nothing
    int rejected = 0;  // attempts whose answer failed the check
};

// Gives the part of a received frame that is the answer; or logs what is wrong with it, and gives nothing.
using AnswerCheck = std::function<ByteView(std::span<std::byte> frame)>;

Transaction Transact(SerialPort& port, ByteView request, std::span<std::byte> buffer, const AnswerCheck& check);

// The outcome of a transaction that a write or read ended with this status.
constexpr Transaction::Outcome OutcomeOfFailure(IoStatus status) {
    return status == IoStatus::Stopped ? Transaction::Outcome::Stopped : Transaction::Outcome::Silent;
}

inline std::chrono::milliseconds TimeSince(Deadline::Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Deadline::Clock::now() - start);
}

}  // namespace velmora
