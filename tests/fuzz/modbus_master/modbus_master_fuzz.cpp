// Whatever a device answers to a poll, an item becomes valid only with a value that the answer really held.
#include <cstdlib>

#include "drivers/field/modbus/framing.h"
#include "drivers/field/modbusmaster/polled_device.h"

namespace velmora::modbus {
namespace {

constexpr ModbusRange kRange{.start = 65534, .count = 2};

// One device for all inputs: a table that reaches the end of the address space is slow to set up, and every answer
// decides the range's validity anew.
PolledDevice& Device() {
    static PolledDevice device = [] {
        PolledDevice made{1};
        made.SetRanges(kReadHoldingRegs, kRegisterWidth, {&kRange, 1});
        return made;
    }();
    return device;
}

void CheckPoll(ByteView answer) {
    PolledDevice& device = Device();
    PolledDevice::Cursor cursor;
    const Poll poll = device.NextPoll(cursor, {}).value();
    const LineLog log{"fuzz"};
    device.Take(poll, CheckPollAnswer(poll, answer, log));
    device.Repeat(poll);

    std::byte validity{};
    std::array<std::uint16_t, kRange.count> values{};
    device.GetData(kReadHoldingRegs, kRegisterWidth, {&kRange, 1}, {&validity, 1},
                   std::as_writable_bytes(std::span{values}));
    if (validity == std::byte{0}) return;

    const Bytes expected = BuildRegistersRequest(poll.address, poll.function, {}, values);
    const Bytes request = BuildRequest(poll.address, poll.function, {poll.range.start, poll.range.count});
    if (AsText(answer) != AsText(expected) || CompletionStatus(request, answer, log) != kRequestDone) std::abort();
}

// The first byte splits the rest into a request and its answer; any pair is judged without reading past either.
void CheckRequestAnswer(ByteView input) {
    if (input.empty()) return;
    const ByteView rest = input.subspan(1);
    const std::size_t split = std::min(std::to_integer<std::size_t>(input[0]), rest.size());
    const int status = CompletionStatus(rest.first(split), rest.subspan(split), LineLog{"fuzz"});
    if (status < kRequestFailed) std::abort();
}

void CheckRoundTrip(ModbusLineType type, ByteView message) {
    if (message.size() < kHeadSize) return;
    Bytes frame;
    EncodeSerialFrame(type, message, frame);
    if (!std::ranges::equal(DecodeSerialFrame(type, frame).message, message)) std::abort();
}

}  // namespace
}  // namespace velmora::modbus

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    LogSetLevel(0);
    const ByteView input = std::as_bytes(std::span{data, size});
    modbus::CheckPoll(input);
    modbus::CheckRequestAnswer(input);
    for (const ModbusLineType type : {ModbusLineType::Rtu, ModbusLineType::Ascii}) {
        Bytes frame{input.begin(), input.end()};
        modbus::CheckPoll(modbus::DecodeSerialFrame(type, frame).message);
        modbus::CheckRoundTrip(type, input);
    }
    return 0;
}
