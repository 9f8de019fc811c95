// Whatever a slave receives, its reply belongs to the request, and the task is offered only writable items.
#include <cstdlib>

#include "drivers/field/modbus/framing.h"
#include "drivers/field/modbusslave/station.h"

namespace velmora::modbus {
namespace {

constexpr ModbusRange kServed{.start = 0, .count = 2100};
constexpr ModbusRange kWritable{.start = 8, .count = 2000};

void Require(bool condition) {
    if (!condition) std::abort();
}

int CheckWrite(int, int, int, int function, int start, int count, ByteView data, void*) {
    Require(count >= 1 && start >= kWritable.start && std::cmp_less_equal(start + count, kWritable.End()));
    Require(data.size() == PackedSize(count, function == kWriteMultipleCoils ? kCoilWidth : kRegisterWidth));
    return 0;
}

void AddTables(ServedUnit& unit) {
    constexpr std::pair<int, int> kTables[] = {
        {kReadCoils, 1}, {kReadHoldingRegs, 16}, {kReadInputRegs, 16}, {0x41, 24}};
    for (const auto& [function, width] : kTables) {
        unit.AddRanges(function, width, {&kServed, 1}, ModbusAccess::Served);
        unit.AddRanges(function, width, {&kWritable, 1}, ModbusAccess::Writable);
    }
}

void Serve(ModbusLineType type, ByteView request) {
    SlaveProcedures procedures;
    procedures.write.Set(CheckWrite, nullptr);
    Station station{0, type, procedures};
    station.CreateUnit(1);
    station.WithUnit(1, AddTables);

    ReplyBuffer buffer{};
    const ByteView reply = station.Answer({0, LineLog{"fuzz"}}, request, buffer).value();
    if (reply.empty()) return;
    Require(reply.size() >= kExceptionSize && HeadOf(reply).unit == HeadOf(request).unit);
    Require((HeadOf(reply).function | kExceptionBit) == (HeadOf(request).function | kExceptionBit));
}

}  // namespace
}  // namespace velmora::modbus

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    LogSetLevel(0);
    const ByteView input = std::as_bytes(std::span{data, size});
    modbus::Serve(ModbusLineType::Tcp, input);
    for (const ModbusLineType type : {ModbusLineType::Rtu, ModbusLineType::Ascii}) {
        Bytes frame{input.begin(), input.end()};
        modbus::Serve(type, modbus::DecodeSerialFrame(type, frame).message);
    }
    return 0;
}
