#include "drivers/field/modbusslave/request_handler.h"

#include <algorithm>

namespace velmora::modbus {
namespace {

constexpr std::size_t kNoReply = 0;
constexpr std::size_t kTwoFieldsSize = kHeadSize + 4;
constexpr std::size_t kMaskWriteSize = kHeadSize + 6;
constexpr std::size_t kWriteMultipleFixedSize = kHeadSize + 5;  // up to and including the byte count
constexpr std::size_t kReadWriteFixedSize = kHeadSize + 9;
constexpr int kShortestDiagnostics = 4;
constexpr std::uint16_t kCoilOnForProcedure = 255;
constexpr auto kWritable = static_cast<ItemTable::Flags>(ModbusAccess::Writable);

enum class Subfunction : std::uint16_t {
    Echo = 0,
    Register = 2,
    ClearCounters = 10,
    BusMessages = 11,
    BusErrors = 12,
    UnitExceptions = 13,
    UnitMessages = 14,
    BusNoReplies = 15,
};

bool IsCountWithin(const ModbusRange& range, int most) {
    return range.count >= 1 && range.count <= most;
}

bool IsWritable(const ItemTable& table, const ModbusRange& range) {
    return table.Holds(range) && table.AllHave(range, kWritable);
}

class RequestHandler {
public:
    RequestHandler(Station& station, const ServedUnit& unit, const Requester& from, ByteView request,
                   ReplyBuffer& reply)
        : station_{station},
          unit_{unit},
          client_{from.client},
          log_{from.log},
          request_{request},
          head_{HeadOf(request)},
          fields_{request.subspan(kHeadSize)},
          reply_{reply} {}

    std::size_t Run() {
        switch (head_.function) {
            case kReadCoils:
            case kReadDiscreteInputs:
            case kReadHoldingRegs:
            case kReadInputRegs: return Read();
            case kWriteSingleCoil: return WriteSingleCoil();
            case kWriteSingleReg: return WriteSingleRegister();
            case kReadExceptionStatus: return ReadExceptionStatus();
            case kDiagnostics: return Diagnostics();
            case kWriteMultipleCoils: return WriteMultiple("coils", kReadCoils, kCoilWidth, kMaxWriteCoils);
            case kWriteMultipleRegs: return WriteMultiple("regs", kReadHoldingRegs, kRegisterWidth, kMaxWriteRegs);
            case kMaskWriteReg: return MaskWrite();
            case kReadWriteMultipleRegs: return ReadWrite();
            default: return UnknownFunction();
        }
    }

private:
    std::size_t Read() {
        if (!HasLength(kTwoFieldsSize)) return kNoReply;
        const ModbusRange range = NextRange();
        log_.Debug("Read registers, device %u, func 0x%02X, start %u, count %u", head_.unit, head_.function,
                   range.start, range.count);

        const ItemTable* table = unit_.Table(head_.function);
        if (table == nullptr) return Refuse(Exception::IllegalFunction);
        if (!IsCountWithin(range, kMaxReadBits / table->Width())) return Refuse(Exception::IllegalDataValue);
        if (!table->Holds(range)) return Refuse(Exception::IllegalDataAddress);
        if (table->AnyHas(range, ServedUnit::kUnavailable)) return Refuse(Exception::ServerDeviceFailure);
        return ReplyItems(*table, range);
    }

    std::size_t WriteSingleCoil() {
        if (!HasLength(kTwoFieldsSize)) return kNoReply;
        const ModbusRange coil = NextItem();
        const std::uint16_t value = fields_.U16Be();
        LogSingle("Write single coil", coil, value);

        const ItemTable* table = unit_.Table(kReadCoils);
        if (table == nullptr) return Refuse(Exception::IllegalFunction);
        if (value != kCoilOn && value != kCoilOff) return Refuse(Exception::IllegalDataValue);
        if (!IsWritable(*table, coil)) return Refuse(Exception::IllegalDataAddress);
        if (const auto refusal = OfferValue(coil, value == kCoilOn ? kCoilOnForProcedure : 0)) return Refuse(*refusal);
        LogSingle("Reply write successful", coil, value);
        return Echo(kTwoFieldsSize);
    }

    std::size_t WriteSingleRegister() {
        if (!HasLength(kTwoFieldsSize)) return kNoReply;
        const ModbusRange reg = NextItem();
        const std::uint16_t value = fields_.U16Be();
        LogSingle("Write single register", reg, value);

        const ItemTable* table = unit_.Table(kReadHoldingRegs);
        if (table == nullptr) return Refuse(Exception::IllegalFunction);
        if (!IsWritable(*table, reg)) return Refuse(Exception::IllegalDataAddress);
        if (const auto refusal = OfferValue(reg, value)) return Refuse(*refusal);
        LogSingle("Reply write successful", reg, value);
        return Echo(kTwoFieldsSize);
    }

    std::size_t WriteMultiple(const char* items, Function tableCode, int width, int most) {
        if (!HasAnnouncedLength(kWriteMultipleFixedSize)) return kNoReply;
        const ModbusRange range = NextRange();
        const ByteView data = request_.subspan(kWriteMultipleFixedSize);
        log_.Debug("Write multiple %s, device %u, func 0x%02X, start %u, count %u, data %d bytes", items, head_.unit,
                   head_.function, range.start, range.count, data.size());

        const ItemTable* table = unit_.Table(tableCode);
        if (table == nullptr) return Refuse(Exception::IllegalFunction);
        if (!IsCountWithin(range, most) || data.size() != PackedSize(range.count, width)) {
            return Refuse(Exception::IllegalDataValue);
        }
        if (!IsWritable(*table, range)) return Refuse(Exception::IllegalDataAddress);
        const auto refusal = width == kCoilWidth ? Offer(range, data) : OfferRegisters(range, data);
        if (refusal) return Refuse(*refusal);
        log_.Debug("Reply write successful, device %u, func 0x%02X, start %u, count %u", head_.unit, head_.function,
                   range.start, range.count);
        return Echo(kTwoFieldsSize);
    }

    std::size_t MaskWrite() {
        if (!HasLength(kMaskWriteSize)) return kNoReply;
        const ModbusRange reg = NextItem();
        const std::uint16_t andMask = fields_.U16Be();
        const std::uint16_t orMask = fields_.U16Be();
        const auto logStep = [&](const char* what) {
            log_.Debug("%s, device %u, func 0x%02X, reg %u, AND mask 0x%04X, OR mask 0x%04X", what, head_.unit,
                       head_.function, reg.start, andMask, orMask);
        };
        logStep("Mask write register");

        const ItemTable* table = HoldingRegisters();
        if (table == nullptr) return Refuse(Exception::IllegalFunction);
        if (!IsWritable(*table, reg)) return Refuse(Exception::IllegalDataAddress);
        // The bits the masks keep come from the image: of a value that is not good they would be a guess.
        if (table->AnyHas(reg, ServedUnit::kUnavailable)) return Refuse(Exception::ServerDeviceFailure);
        std::uint16_t current = 0;
        table->Read(reg, std::as_writable_bytes(std::span{&current, 1}), Order::Host);
        const auto masked = static_cast<std::uint16_t>((current & andMask) | (orMask & ~andMask));
        if (const auto refusal = OfferValue(reg, masked)) return Refuse(*refusal);
        logStep("Reply write successful");
        return Echo(kMaskWriteSize);
    }

    std::size_t ReadWrite() {
        if (!HasAnnouncedLength(kReadWriteFixedSize)) return kNoReply;
        const ModbusRange read = NextRange();
        const ModbusRange written = NextRange();
        const ByteView data = request_.subspan(kReadWriteFixedSize);
        log_.Debug(
            "Read/Write multiple regs, device %u, func 0x%02X, read start %u, read count %u, write start %u, "
            "write count %u, write data %d bytes",
            head_.unit, head_.function, read.start, read.count, written.start, written.count, data.size());

        const ItemTable* table = HoldingRegisters();
        if (table == nullptr) return Refuse(Exception::IllegalFunction);
        if (!IsCountWithin(read, kMaxReadRegs) || !IsCountWithin(written, kMaxReadWriteRegs) ||
            data.size() != table->SizeOf(written)) {
            return Refuse(Exception::IllegalDataValue);
        }
        if (!table->Holds(read) || !IsWritable(*table, written)) return Refuse(Exception::IllegalDataAddress);
        // Refused before the write, which the master would otherwise take for undone.
        if (table->AnyHas(read, ServedUnit::kUnavailable)) return Refuse(Exception::ServerDeviceFailure);
        if (const auto refusal = OfferRegisters(written, data)) return Refuse(*refusal);
        // The write procedure may have reshaped the table, or the task marked what is read not good while it waited.
        if (HoldingRegisters() == nullptr || !table->Holds(read) || table->AnyHas(read, ServedUnit::kUnavailable)) {
            return Refuse(Exception::ServerDeviceFailure);
        }
        return ReplyItems(*table, read);
    }

    std::size_t ReadExceptionStatus() {
        if (!HasLength(kHeadSize)) return kNoReply;
        log_.Debug("Read exception status, device %u, func 0x%02X", head_.unit, head_.function);
        log_.Debug("Reply exception status, device %u, func 0x%02X, data %u", head_.unit, head_.function,
                   unit_.exceptionStatus);
        return ReplyWith(kHeadSize, BytesOf(unit_.exceptionStatus));
    }

    std::size_t Diagnostics() {
        if (request_.size() != kTwoFieldsSize) {
            log_.Rejected("Invalid request length (received %d, requires at last %d or more), request ignored",
                          request_.size(), kShortestDiagnostics);
            return kNoReply;
        }
        const std::uint16_t subfunction = fields_.U16Be();
        const std::uint16_t data = fields_.U16Be();
        log_.Debug("Diagnostics, device %u, func 0x%02X, subfunc %u, data %u", head_.unit, head_.function, subfunction,
                   data);

        const auto reply = [&](const char* what, const char* kind, int value) {
            const auto word = static_cast<std::uint16_t>(value);
            log_.Debug("%s, device %u, func 0x%02X, %s %u", what, head_.unit, head_.function, kind, word);
            return ReplyWith(kHeadSize + sizeof subfunction, BytesOf(ByteSwapped(word)));
        };
        const ModbusSlaveDiagnostic bus = station_.Diagnostic();
        const ModbusSlaveDiagnostic& own = unit_.diagnostic;
        switch (static_cast<Subfunction>(subfunction)) {
            using enum Subfunction;
            case Echo: return reply("Reply query data (echo)", "data", data);
            case Register: return reply("Reply diagnostic register", "data", unit_.diagnosticRegister);
            case ClearCounters: station_.ResetDiagnostics(); return reply("Clear diagnostic counters", "data", data);
            case BusMessages: return reply("Reply bus message count", "counter", bus.messages);
            case BusErrors: return reply("Reply bus communication error count", "counter", bus.commErrors);
            case UnitExceptions: return reply("Reply slave exception error count", "counter", own.exceptionReplies);
            case UnitMessages: return reply("Reply slave nessage count", "counter", own.messages);
            case BusNoReplies: return reply("Reply bus broadcast count", "counter", bus.noReplies);
        }
        return Refuse(Exception::IllegalFunction);
    }

    std::size_t UnknownFunction() {
        log_.Rejected("Unknown Function, device %u, func 0x%02X, length %d bytes", head_.unit, head_.function,
                      request_.size());
        return unit_.Table(head_.function) != nullptr ? Read() : Refuse(Exception::IllegalFunction);
    }

    [[nodiscard]] bool HasLength(std::size_t required) const {
        if (request_.size() == required) return true;
        log_.Rejected("Invalid request length (received %d, required %d), request ignored", request_.size(), required);
        return false;
    }

    // For a request whose fixed part ends with the count of the bytes that follow.
    [[nodiscard]] bool HasAnnouncedLength(std::size_t fixedSize) const {
        const std::byte announced = request_.size() >= fixedSize ? request_[fixedSize - 1] : std::byte{0};
        return HasLength(fixedSize + std::to_integer<std::size_t>(announced));
    }

    ModbusRange NextItem() { return {.start = fields_.U16Be(), .count = 1}; }
    ModbusRange NextRange() { return {.start = fields_.U16Be(), .count = fields_.U16Be()}; }

    // For the functions that read the image as 16-bit words: a table of another width will not do.
    [[nodiscard]] const ItemTable* HoldingRegisters() const {
        const ItemTable* table = unit_.Table(kReadHoldingRegs);
        return table != nullptr && table->Width() == kRegisterWidth ? table : nullptr;
    }

    // None when the write is taken.
    [[nodiscard]] std::optional<Exception> Offer(const ModbusRange& range, ByteView data) const {
        return station_.OfferWrite(client_, head_, range, data);
    }

    [[nodiscard]] std::optional<Exception> OfferValue(const ModbusRange& item, std::uint16_t value) const {
        return Offer(item, BytesOf(value));
    }

    [[nodiscard]] std::optional<Exception> OfferRegisters(const ModbusRange& range, ByteView data) const {
        std::array<std::uint16_t, kMaxWriteRegs> buffer{};
        const std::span<std::uint16_t> values = std::span{buffer}.first(range.count);
        ByteReader in{data};
        for (std::uint16_t& value : values) value = in.U16Be();
        return Offer(range, std::as_bytes(values));
    }

    void LogSingle(const char* what, const ModbusRange& item, std::uint16_t value) const {
        log_.Debug("%s, device %u, func 0x%02X, reg %u, value %u", what, head_.unit, head_.function, item.start, value);
    }

    // The first `echoed` bytes of the request, and then `tail`.
    std::size_t ReplyWith(std::size_t echoed, ByteView tail) {
        std::ranges::copy(tail, std::span{reply_}.subspan(Echo(echoed)).begin());
        return echoed + tail.size();
    }

    std::size_t ReplyItems(const ItemTable& table, const ModbusRange& range) {
        const std::size_t size = table.SizeOf(range);
        const std::size_t offset = ReplyWith(kHeadSize, BytesOf(static_cast<std::uint8_t>(size)));
        table.Read(range, std::span{reply_}.subspan(offset), Order::Wire);
        log_.Debug("Reply registers, device %u, func 0x%02X, start %u, count %u, data %d bytes", head_.unit,
                   head_.function, range.start, range.count, size);
        return offset + size;
    }

    std::size_t Echo(std::size_t size) {
        std::ranges::copy(request_.first(size), reply_.begin());
        return size;
    }

    std::size_t Refuse(Exception code) { return RefuseRequest(log_, head_, code, reply_); }

    Station& station_;
    const ServedUnit& unit_;
    const int client_;
    const LineLog& log_;
    const ByteView request_;
    const Head head_;
    ByteReader fields_;
    ReplyBuffer& reply_;
};

}  // namespace

std::size_t HandleRequest(Station& station, const ServedUnit& unit, const Requester& from, ByteView request,
                          ReplyBuffer& reply) {
    return RequestHandler{station, unit, from, request, reply}.Run();
}

std::size_t RefuseRequest(const LineLog& log, Head head, Exception code, ReplyBuffer& reply) {
    log.Debug("Reply exception, device %u, func 0x%02X, code 0x%02X", head.unit, head.function,
              static_cast<unsigned>(code));
    return WriteException(reply, head, code);
}

}  // namespace velmora::modbus
