// The master's side of the Modbus functions: building requests, and judging what came back.
// No I/O and no clock.
#pragma once

#include <initializer_list>
#include <optional>

#include "drivers/common/line_log.h"
#include "drivers/field/modbus/protocol.h"

namespace velmora::modbus {

// A request made of 16-bit fields. Every number is cut to the width of its place.
Bytes BuildRequest(int unit, int function, std::initializer_list<int> fields);
// The same followed by a byte count and the data.
Bytes BuildCoilsRequest(int unit, int function, std::initializer_list<int> fields, ByteView bits);
Bytes BuildRegistersRequest(int unit, int function, std::initializer_list<int> fields,
                            std::span<const std::uint16_t> values);

// One read of a polled range.
struct Poll {
    std::uint8_t address;
    std::uint8_t function;
    ModbusRange range;
    std::size_t dataSize;
};

struct PollAnswer {
    enum class Kind { Missing, Refused, Data };

    Kind kind = Kind::Missing;
    ByteView data{};  // exactly Poll::dataSize bytes
};

// What the data of a normal answer must be, after the unit address and the function code.
struct AnswerForm {
    bool counted = false;             // they begin with their byte count
    std::optional<std::size_t> size;  // bytes they hold (after the byte count, when counted); none: any number
};

// The form of the answer to a request, as its function code and fields give it.
AnswerForm AnswerFormOf(ByteView request);

// An answer that does not fit the poll is missing, and so is a gateway's report that it cannot reach the device.
PollAnswer CheckPollAnswer(const Poll& poll, ByteView answer, const LineLog& log);

// The status of a queued request that got this answer: 0, an exception code, or -1 for none and for one that does
// not answer the request.
int CompletionStatus(ByteView request, ByteView answer, const LineLog& log);

void LogAnswer(ByteView answer, const LineLog& log);

}  // namespace velmora::modbus
