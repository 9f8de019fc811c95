// What one slave line serves, and how it answers a request message. Does no I/O.
// Owns the line's lock, which admits the same thread again. The write procedure runs without it, since it may wait.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>

#include "drivers/common/callback.h"
#include "drivers/common/exceptions.h"
#include "drivers/common/line_log.h"
#include "drivers/field/modbusslave/served_unit.h"

namespace velmora::modbus {

struct SlaveProcedures {
    Callback<ModbusSlaveDriverProc> request;
    Callback<ModbusSlaveWriteProc> write;
};

// Who asks: a TCP client by its slot, or client 0 of a serial line.
struct Requester {
    int client;
    const LineLog& log;
};

using ReplyBuffer = std::array<std::byte, kMaxMessageSize>;

class Station {
public:
    Station(int line, ModbusLineType type, const SlaveProcedures& procedures)
        : line_{line}, serial_{type != ModbusLineType::Tcp}, procedures_{procedures} {}

    int CreateUnit(std::uint8_t address);
    int DeleteUnit(int address);

    // Runs `action(ServedUnit&)` under the lock and returns its result; fails when there is no such unit.
    template <class Action>
    int WithUnit(int address, Action action) {
        const std::scoped_lock lock{mutex_};
        return IsAddress(address) && units_[address] ? ResultOf(action, *units_[address]) : Fail(kEINVAL);
    }

    // The reply within `buffer`, empty when none is due. Nothing when the request procedure overran the buffer.
    std::optional<ByteView> Answer(const Requester& from, ByteView request, ReplyBuffer& buffer);

    // Asks the write procedure: none when it accepted, else the exception that answers the write. Called under the
    // lock, held once, which it lets go of while the procedure runs.
    [[nodiscard]] std::optional<Exception> OfferWrite(int client, Head head, const ModbusRange& range,
                                                      ByteView data) const;

    void CountBadFrame();
    // Counts a request once its reply, if it had one, is sent.
    void CountExchange(ByteView reply);
    [[nodiscard]] ModbusSlaveDiagnostic Diagnostic() const;
    void ResetDiagnostics();

private:
    int AskRequestProcedure(const Requester& from, ByteView request, ReplyBuffer& buffer) const;
    std::size_t AnswerFromUnit(const Requester& from, ByteView request, ReplyBuffer& buffer);
    std::size_t AnswerUnknownUnit(const LineLog& log, ByteView request, ReplyBuffer& buffer) const;

    const int line_;
    const bool serial_;
    const SlaveProcedures& procedures_;
    mutable std::recursive_mutex mutex_;
    // Shared, because the write procedure may delete the unit whose request is being answered.
    std::array<std::shared_ptr<ServedUnit>, kMaxAddress + 1> units_;
    ModbusSlaveDiagnostic diagnostic_;
};

}  // namespace velmora::modbus
