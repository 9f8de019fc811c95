// The Modbus master driver as a LineSet and a write cycle use it. For the tasks that link `modbusmaster`.
// Devices are known to the driver by their address, which is also their handle.
#pragma once

#include <array>

#include "drivers/field/modbusmaster/modbusmaster.h"
#include "runtime/io/frame/io_line.h"

namespace velmora::modbus {

// A task derives its Driver from this, and adds SetUpDevice.
template <class Device>
struct MasterDriver {
    using Line = IoLine<ModbusLineOptions, Device, ModbusLineType>;
    static constexpr LineWording kWording{};

    static constexpr auto CreateLine = ModbusMasterCreateLine;
    static constexpr auto SetLineOptions = ModbusMasterSetLineOptions;
    static constexpr auto DeleteLine = ModbusMasterDeleteLine;
    static constexpr auto GetLineState = ModbusMasterGetLineState;
    static constexpr auto DeleteDevice = ModbusMasterDeleteDevice;

    static int CreateDevice(const Line& line, const Device& device) {
        return ModbusMasterCreateDevice(line.handle, device.address);
    }

    static bool Answers(const Line& line, const Device& device) {
        return line.up && ModbusMasterGetDeviceState(line.handle, device.handle) == 1;
    }
};

enum class WriteOutcome {
    Done,
    Failed,   // refused by the unit, or not answered
    NotSent,  // the line is down or its queue is full
};

// Makes one write through `request(const RequestOutputs&)`, and waits for it. The driver hands over whatever arrived,
// so an answer from another unit or to another function, such as a late one to a poll, confirms nothing.
template <class Request>
WriteOutcome ConfirmedWrite(int unit, Function function, Request request) {
    std::array<std::byte, kHeadSize> answer{};
    int length = 0;
    int status = kRequestFailed;
    if (request(RequestOutputs{answer, &length, &status}) <= 0) return WriteOutcome::NotSent;

    const Head head = HeadOf(answer);
    const bool broadcast = unit == kBroadcastUnit && length == 0;
    const bool confirmed = status == kRequestDone && (broadcast || (head.unit == unit && head.function == function));
    return confirmed ? WriteOutcome::Done : WriteOutcome::Failed;
}

inline WriteOutcome WriteRegister(int line, int unit, int index, std::uint16_t value) {
    return ConfirmedWrite(unit, kWriteSingleReg, [&](const RequestOutputs& outputs) {
        return ModbusMasterWriteSingleReg(line, unit, index, value, outputs);
    });
}

inline WriteOutcome WriteRegisters(int line, int unit, int first, std::span<const std::uint16_t> values) {
    return ConfirmedWrite(unit, kWriteMultipleRegs, [&](const RequestOutputs& outputs) {
        return ModbusMasterWriteMultipleRegs(line, unit, first, values, outputs);
    });
}

}  // namespace velmora::modbus
