#include "drivers/common/transaction.h"

namespace velmora {

Transaction Transact(SerialPort& port, ByteView request, std::span<std::byte> buffer, const AnswerCheck& check) {
    Transaction transaction;
    const auto end = [&](Transaction::Outcome outcome) {
        transaction.outcome = outcome;
        return transaction;
    };

    for (int attempt = 0; attempt < port.Options().retryCount; ++attempt) {
        const IoStatus written = port.Write(request);
        if (written != IoStatus::Ok) return end(OutcomeOfFailure(written));

        const auto sent = Deadline::Clock::now();
        const IoResult read = port.ReadAnswer(buffer);
        if (read.status == IoStatus::Timeout) {
            ++transaction.timeouts;
            continue;
        }
        if (!read.Ok()) return end(OutcomeOfFailure(read.status));

        transaction.responseTime = TimeSince(sent);
        transaction.answer = check(buffer.first(read.count));
        if (!transaction.answer.empty()) return end(Transaction::Outcome::Answered);
        ++transaction.rejected;
    }
    return end(Transaction::Outcome::Silent);
}

}  // namespace velmora
