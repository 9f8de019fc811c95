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

PollAnswer CheckData(const Poll& poll, ByteView answer, const LineLog& log) {
    const auto announced = static_cast<std::size_t>(ThirdByte(answer));
    const ByteView data = answer.subspan(std::min(answer.size(), kDataOffset));
    const std::size_t received = announced == poll.dataSize ? std::min(announced, data.size()) : announced;
    if (received != poll.dataSize) {
        log.Rejected("Invalid response data length (received %d, required %d)", received, poll.dataSize);
        return {};
    }
    log.Debug("Received registers, device %u, func 0x%02X, data %d bytes", poll.address, poll.function, received);
    return {.kind = PollAnswer::Kind::Data, .data = data.first(received)};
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

PollAnswer CheckPollAnswer(const Poll& poll, ByteView answer, const LineLog& log) {
    if (answer.size() < kHeadSize) return {};
    const Head head = HeadOf(answer);
    if (head.unit != poll.address) {
        log.Rejected("Invalid response Device Address (received %u, required %d)", head.unit, poll.address);
        return {};
    }
    if ((head.function & ~kExceptionBit) != poll.function) {
        log.Rejected("Invalid response Function (received 0x%02X, required 0x%02X)", head.function, poll.function);
        return {};
    }
    if (!head.IsException()) return CheckData(poll, answer, log);

    LogAnswer(answer, log);
    if (answer.size() < kExceptionSize || IsGatewayException(ThirdByte(answer))) return {};
    return {.kind = PollAnswer::Kind::Refused};
}

int CompletionStatus(ByteView answer) {
    if (answer.size() < kHeadSize) return kRequestFailed;
    if (!HeadOf(answer).IsException()) return kRequestDone;
    // An exception without a code must not pass for success.
    return ThirdByte(answer) != 0 ? ThirdByte(answer) : kRequestFailed;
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
