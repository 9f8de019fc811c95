#include "drivers/field/modbusmaster/counters.h"

#include "drivers/common/counter.h"

namespace velmora::modbus {
namespace {

struct TimeSeries {
    std::int32_t& count;
    std::int32_t& last;
    std::int32_t& least;
    std::int32_t& most;
    std::int32_t& total;

    void Add(std::chrono::milliseconds duration) const {
        last = static_cast<std::int32_t>(duration.count());
        least = count == 0 ? last : std::min(least, last);
        most = count == 0 ? last : std::max(most, last);
        Increase(total, last);
        Increase(count);
    }
};

}  // namespace

void CountTransaction(ModbusMasterDiagnostic& counters, const Transaction& transaction) {
    using enum Transaction::Outcome;
    const bool succeeded = transaction.outcome == Answered || transaction.outcome == Sent;
    Increase(counters.requests, transaction.timeouts + transaction.rejected + (succeeded ? 1 : 0));
    Increase(counters.timeouts, transaction.timeouts);
    Increase(counters.badFrames, transaction.rejected);
    if (transaction.outcome != Answered) return;

    if (HeadOf(transaction.answer).IsException()) Increase(counters.exceptions);
    const TimeSeries responses{counters.responses, counters.lastResponseTime, counters.minResponseTime,
                               counters.maxResponseTime, counters.totalResponseTime};
    responses.Add(transaction.responseTime);
}

void CountCycle(ModbusMasterDiagnostic& counters, std::chrono::milliseconds duration) {
    const TimeSeries cycles{counters.cycles, counters.lastCycleTime, counters.minCycleTime, counters.maxCycleTime,
                            counters.totalCycleTime};
    cycles.Add(duration);
}

}  // namespace velmora::modbus
