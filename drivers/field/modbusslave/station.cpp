#include "drivers/field/modbusslave/station.h"

#include "drivers/common/counter.h"
#include "drivers/field/modbusslave/request_handler.h"

namespace velmora::modbus {

int Station::CreateUnit(std::uint8_t address) {
    const std::scoped_lock lock{mutex_};
    if (units_[address]) {
        _winseterrno(kEEXIST);
    } else {
        units_[address] = std::make_shared<ServedUnit>();
    }
    return address;
}

int Station::DeleteUnit(int address) {
    if (!IsAddress(address)) return Fail(kEINVAL);
    const std::scoped_lock lock{mutex_};
    units_[address].reset();
    return 0;
}

std::optional<ByteView> Station::Answer(const Requester& from, ByteView request, ReplyBuffer& buffer) {
    if (request.size() < kHeadSize) return ByteView{};

    const int userLength = AskRequestProcedure(from, request, buffer);
    const std::size_t length =
        userLength >= 0 ? static_cast<std::size_t>(userLength) : AnswerFromUnit(from, request, buffer);
    if (length > buffer.size()) {
        from.log.Error("Unexpected driver error", kErrorInvalidParameter);
        return std::nullopt;
    }
    return std::span{buffer}.first(length);
}

int Station::AskRequestProcedure(const Requester& from, ByteView request, ReplyBuffer& buffer) const {
    const auto procedure = procedures_.request.Get();
    if (!procedure) return -1;

    const Head head = HeadOf(request);
    from.log.Debug("User request handler, device %u, func 0x%02X, length %d bytes", head.unit, head.function,
                   request.size());
    const int length = procedure(line_, from.client, request, std::span{buffer});
    if (length >= 0) {
        from.log.Debug("User reply, device %u, func 0x%02X, length %d bytes", head.unit, head.function, length);
    } else {
        from.log.Debug("No user reply, processing standard handler");
    }
    return length;
}

std::size_t Station::AnswerFromUnit(const Requester& from, ByteView request, ReplyBuffer& buffer) {
    const std::scoped_lock lock{mutex_};
    const std::uint8_t address = HeadOf(request).unit;
    const std::shared_ptr<ServedUnit> unit = units_[address];
    if (!unit) return AnswerUnknownUnit(from.log, request, buffer);

    const std::size_t length = HandleRequest(*this, *unit, from, request, buffer);
    Increase(unit->diagnostic.messages);
    if (serial_ && address == kBroadcastUnit) {
        from.log.Debug("Reply is dropped due to broadcast request");
        return 0;
    }
    Increase(unit->diagnostic.replies);
    if (HeadOf(std::span{buffer}.first(length)).IsException()) Increase(unit->diagnostic.exceptionReplies);
    return length;
}

std::size_t Station::AnswerUnknownUnit(const LineLog& log, ByteView request, ReplyBuffer& buffer) const {
    const Head head = HeadOf(request);
    log.Rejected("Unknown Device Address, device %u, func 0x%02X, length %d bytes%s", head.unit, head.function,
                 request.size(), serial_ ? ", request ignored" : "");
    return serial_ ? 0 : RefuseRequest(log, head, Exception::GatewayPathUnavailable, buffer);
}

// The procedure may wait seconds for the command's owner, on another node: meanwhile the line answers its other
// clients and the task updates the tables. The unit being answered is shared, and its tables stay where they are.
std::optional<Exception> Station::OfferWrite(int client, Head head, const ModbusRange& range, ByteView data) const {
    const auto procedure = procedures_.write.Get();
    if (!procedure) return Exception::ServerDeviceFailure;
    struct Unlocked {
        std::recursive_mutex& mutex;
        explicit Unlocked(std::recursive_mutex& held) : mutex{held} { mutex.unlock(); }
        Unlocked(const Unlocked&) = delete;
        Unlocked& operator=(const Unlocked&) = delete;
        ~Unlocked() { mutex.lock(); }
    } const unlocked{mutex_};
    const int decided = procedure(line_, client, head.unit, head.function, range.start, range.count, data);
    if (decided >= 0) return std::nullopt;
    return decided == kModbusSlaveAcknowledge ? Exception::Acknowledge : Exception::ServerDeviceFailure;
}

void Station::CountBadFrame() {
    const std::scoped_lock lock{mutex_};
    Increase(diagnostic_.commErrors);
}

void Station::CountExchange(ByteView reply) {
    const std::scoped_lock lock{mutex_};
    Increase(diagnostic_.messages);
    if (!reply.empty()) Increase(diagnostic_.replies);
    if (reply.empty() && serial_) Increase(diagnostic_.noReplies);
    if (HeadOf(reply).IsException()) Increase(diagnostic_.exceptionReplies);
}

ModbusSlaveDiagnostic Station::Diagnostic() const {
    const std::scoped_lock lock{mutex_};
    return diagnostic_;
}

void Station::ResetDiagnostics() {
    const std::scoped_lock lock{mutex_};
    diagnostic_ = {};
    for (const std::shared_ptr<ServedUnit>& unit : units_) {
        if (unit) unit->diagnostic = {};
    }
}

}  // namespace velmora::modbus
