#include "drivers/field/modbusmaster/messages.h"

#include <algorithm>

#include "drivers/common/request_outputs.h"

namespace velmora::modbus {
namespace {

constexpr std::size_t kDataOffset = kHeadSize + 1;

// The exception code or the byte count; 0 when the answer ends before it.
int ThirdByte(ByteView answer) {
    return answer.size() > kHeadSize ? std::to_integer<int>(answer[kHeadSize]) : 0;
}

// A 16-bit field of a request; 0 when the request ends before it.
std::size_t FieldAt(ByteView request, std::size_t offset) {
    ByteReader in{request.subspan(std::min(offset, request.size()))};
    const std::uint16_t value = in.U16Be();
    return in.Ok() ? value : 0;
}

constexpr std::size_t kCountOffset = 4;  // the quantity of a read, after its start

// The unit and the function of the answer, and the data against its form.
struct Checked {
    PollAnswer::Kind kind = PollAnswer::Kind::Missing;
    ByteView data{};
};

Checked CheckAnswer(Head asked, const AnswerForm& form, ByteView answer, const LineLog& log) {
    if (answer.size() < kHeadSize) return {};
    const Head head = HeadOf(answer);
    if (head.unit != asked.unit) {
        log.Rejected("Invalid response Device Address (received %u, required %d)", head.unit, asked.unit);
        return {};
    }
    if ((head.function & ~kExceptionBit) != asked.function) {
        log.Rejected("Invalid response Function (received 0x%02X, required 0x%02X)", head.function, asked.function);
        return {};
    }
    if (head.IsException()) {
        if (answer.size() < kExceptionSize) return {};
        return {.kind = PollAnswer::Kind::Refused};
    }

    ByteView data = answer.subspan(kHeadSize);
    std::optional<std::size_t> size = form.size;
    if (form.counted) {
        const auto announced = static_cast<std::size_t>(ThirdByte(answer));
        if (size && announced != *size) {
            log.Rejected("Invalid response data length (received %d, required %d)", announced, *size);
            return {};
        }
        // The byte count must agree with the frame too: the rest is not the data asked for.
        data = answer.subspan(std::min(answer.size(), kDataOffset));
        size = announced;
    }
    if (size && data.size() != *size) {
        log.Rejected("Invalid response data length (received %d, required %d)", data.size(), *size);
        return {};
    }
    return {.kind = PollAnswer::Kind::Data, .data = data};
}

}  // namespace

Bytes BuildRequest(int unit, int function, std::initializer_list<int> fields) {
    Bytes request;
    ByteWriter out{request};
    out.U8(static_cast<std::uint8_t>(unit)).U8(static_cast<std::uint8_t>(function));
    for (const int field : fields) out.U16Be(static_cast<std::uint16_t>(field));
    return request;
}

Bytes BuildCoilsRequest(int unit, int function, std::initializer_list<int> fields, ByteView bits) {
    Bytes request = BuildRequest(unit, function, fields);
    ByteWriter{request}.U8(static_cast<std::uint8_t>(bits.size())).Append(bits);
    return request;
}

Bytes BuildRegistersRequest(int unit, int function, std::initializer_list<int> fields,
                            std::span<const std::uint16_t> values) {
    Bytes request = BuildRequest(unit, function, fields);
    ByteWriter out{request};
    out.U8(static_cast<std::uint8_t>(values.size_bytes()));
    for (const std::uint16_t value : values) out.U16Be(value);
    return request;
}

AnswerForm AnswerFormOf(ByteView request) {
    switch (HeadOf(request).function) {
        case kReadCoils:
        case kReadDiscreteInputs:
            return {.counted = true, .size = PackedSize(FieldAt(request, kCountOffset), kCoilWidth)};
        case kReadHoldingRegs:
        case kReadInputRegs:
        case kReadWriteMultipleRegs:
            return {.counted = true, .size = PackedSize(FieldAt(request, kCountOffset), kRegisterWidth)};
        case kWriteSingleCoil:
        case kWriteSingleReg:
        case kWriteMultipleCoils:
        case kWriteMultipleRegs: return {.size = 4};  // the address and the value or the quantity
        case kMaskWriteReg: return {.size = 6};       // the request echoed
        case kReadExceptionStatus: return {.size = 1};
        case kDiagnostics: return {.size = request.size() - std::min(request.size(), kHeadSize)};
        case kGetCommEventLog:
        case kReportServerId:
        case kReadFileRecord:
        case kWriteFileRecord: return {.counted = true};
        default: return {};  // a device's own function: any data
    }
}

PollAnswer CheckPollAnswer(const Poll& poll, ByteView answer, const LineLog& log) {
    const Checked checked = CheckAnswer({.unit = poll.address, .function = poll.function},
                                        {.counted = true, .size = poll.dataSize}, answer, log);
    switch (checked.kind) {
        case PollAnswer::Kind::Missing: return {};
        case PollAnswer::Kind::Refused:
            LogAnswer(answer, log);
            if (IsGatewayException(ThirdByte(answer))) return {};
            return {.kind = PollAnswer::Kind::Refused};
        case PollAnswer::Kind::Data: break;
    }
    log.Debug("Received registers, device %u, func 0x%02X, data %d bytes", poll.address, poll.function,
              checked.data.size());
    return {.kind = PollAnswer::Kind::Data, .data = checked.data};
}

int CompletionStatus(ByteView request, ByteView answer, const LineLog& log) {
    const Checked checked = CheckAnswer(HeadOf(request), AnswerFormOf(request), answer, log);
    switch (checked.kind) {
        case PollAnswer::Kind::Missing: return kRequestFailed;
        // An exception without a code must not pass for success.
        case PollAnswer::Kind::Refused: return ThirdByte(answer) != 0 ? ThirdByte(answer) : kRequestFailed;
        case PollAnswer::Kind::Data: return kRequestDone;
    }
    return kRequestFailed;
}

void LogAnswer(ByteView answer, const LineLog& log) {
    if (answer.empty()) return;
    const Head head = HeadOf(answer);
    if (head.IsException()) {
        log.Debug("Received exception, device %u, func 0x%02X, code 0x%02X", head.unit, head.function,
                  ThirdByte(answer));
    } else {
        log.Debug("Received response, device %u, func 0x%02X, length %d bytes", head.unit, head.function,
                  answer.size());
    }
}

}  // namespace velmora::modbus
