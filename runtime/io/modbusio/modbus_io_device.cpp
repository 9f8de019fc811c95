#include "runtime/io/modbusio/modbus_io_device.h"

#include <algorithm>
#include <climits>

#include "core/points/value_cast.h"

namespace velmora::modbus {
namespace {

constexpr NumberRange kRangeSizes{4, 250};
constexpr int kMaxRegisterRun = 122;  // one short of the protocol's limit, which is odd

// The second key is a newer name of the first, and wins.
int WriteFunction(DeviceOptions options, std::string_view key, std::string_view secondKey, int single, int multiple) {
    const int given = options.Integer(secondKey, options.Integer(key, multiple));
    return given == kFunctionByCount || given == single ? given : multiple;
}

}  // namespace

void ModbusIoDevice::Configure(DeviceOptions options) {
    validity.Configure(options);
    layout_ = UnitLayout::Read(options);
    const int rangeSize = options.Integer("RangeSize");
    rangeSize_ = kRangeSizes.Holds(rangeSize) ? rangeSize : kRangeSizes.highest;
    coilFunction_ = WriteFunction(options, "WriteCoilsFunc", "WriteCoils", kWriteSingleCoil, kWriteMultipleCoils);
    registerFunction_ = WriteFunction(options, "WriteRegsFunc", "WriteRegs", kWriteSingleReg, kWriteMultipleRegs);
    maskWrite_ = options.Flag("MaskWrite");
    forceWrite_ = options.Flag("ForceWrite", true);
    ForceOutputs();
}

RegisterTable& ModbusIoDevice::Registers(IoType direction, TableKind kind) {
    return direction == IoType::Output ? outputs_[kind].Map() : inputs_[kind].map;
}

void ModbusIoDevice::IoBuildRanges() {
    for (const TableKind kind : kTableKinds) {
        InputTable& table = inputs_[kind];
        table.map.IoBuildRanges(WidthOf(kind), ItemLimit(kind, kMaxReadBits / WidthOf(kind)));
        table.validity.resize(PackedSize(table.map.Count(), 1));
    }
    outputs_[TableKind::Coils].IoBuildRanges(ItemLimit(TableKind::Coils, kMaxWriteCoils));
    outputs_[TableKind::HoldingRegs].IoBuildRanges(ItemLimit(TableKind::HoldingRegs, kMaxWriteRegs));
}

void ModbusIoDevice::InstallRanges(int line, std::string_view lineName) const {
    for (const TableKind kind : kTableKinds) {
        if (ModbusMasterSetRanges(line, handle, ReadFunctionOf(kind), WidthOf(kind), inputs_[kind].map.Ranges()) < 0) {
            LogPrintf(kLogError, "Unable to setup %dX registers of device %d on line %s\n", kind, address, lineName);
        }
    }
    LogPrintf(kLogInfo, "Device %d on line %s registers are initialized\n", address, lineName);
}

void ModbusIoDevice::FetchInputs(int line) {
    for (const TableKind kind : kTableKinds) {
        auto& [map, valid] = inputs_[kind];
        if (map.Count() == 0) continue;
        const int copied = ModbusMasterGetRangesData(line, handle, ReadFunctionOf(kind), WidthOf(kind), map.Ranges(),
                                                     valid, map.Image());
        if (copied < 0) std::ranges::fill(valid, std::byte{0});
    }
}

Reading ModbusIoDevice::IoDecodeInput(const RegisterAddress& address, const RegisterPlace& place) const {
    const InputTable& table = inputs_[address.table];
    if (!validity.Valid() || !GetBit(table.validity, place.position)) return Reading::Failed();
    return {table.map.Get(address, place, layout_)};
}

void ModbusIoDevice::IoPutOutputValue(const RegisterAddress& address, const RegisterPlace& place, double value,
                                      Put mode) {
    OutputTable& table = outputs_[address.table];
    table.Put(address, place, layout_, address.format == ValueFormat::Bit ? RoundToInt(value) : value);
    if (mode == Put::ToBeWritten) table.MarkPending(address, place, maskWrite_);
}

void ModbusIoDevice::SendOutputs(int line) {
    if (!validity.Valid()) return;
    using enum TableKind;
    outputs_[Coils].Send(line, address, Coils, {ItemLimit(Coils, kMaxWriteCoils), coilFunction_});
    outputs_[HoldingRegs].Send(line, address, HoldingRegs,
                               {ItemLimit(HoldingRegs, kMaxRegisterRun), registerFunction_});
}

bool ModbusIoDevice::WriteFailed(const RegisterAddress& address, const RegisterPlace& place) const {
    return outputs_[address.table].IsPending(place);
}

void ModbusIoDevice::EndOutputTurn() {
    writesAll_ = false;
    for (const TableKind kind : kTableKinds) outputs_[kind].EndTurn();
}

void ModbusIoDevice::Dump() const {
    int inputCount = 0;
    int outputCount = 0;
    for (const TableKind kind : kTableKinds) {
        inputCount += inputs_[kind].map.Count();
        outputCount += outputs_[kind].Map().Count();
    }
    LogPrintf(kLogRuntime, "  Device %d: input regs %d, output regs %d, state %s\n", address, inputCount, outputCount,
              validity.StateText());
    LogPrintf(kLogRuntime, "    Options: AddrMode=%d, RangeSize=%d, SwapLong=%d\n", layout_.digits, rangeSize_,
              layout_.swapLong);
    LogPrintf(kLogRuntime, "    Options: SwapFloat=%d, WriteCoilsFunc=%d, WriteRegsFunc=%d\n", layout_.swapFloat,
              coilFunction_, registerFunction_);
    LogPrintf(kLogRuntime, "    Options: MaskWrite=%d, ForceWrite=%d, OfflineFilter=%d\n", maskWrite_, forceWrite_,
              validity.Tolerance());
    for (const TableKind kind : kTableKinds) DumpRanges("input", kind, inputs_[kind].map);
    for (const TableKind kind : kTableKinds) DumpRanges("output", kind, outputs_[kind].Map());
}

int ModbusIoDevice::ItemLimit(TableKind kind, int protocolLimit) const {
    return std::min(rangeSize_ * CHAR_BIT / WidthOf(kind), protocolLimit);
}

void ModbusIoDevice::DumpRanges(std::string_view direction, TableKind kind, const RegisterTable& map) const {
    for (const ModbusRange& range : map.Ranges()) {
        LogPrintf(kLogRuntime, "    Range: %s, start %s, count %d, scan rate %d, %s\n", direction,
                  layout_.Name(kind, range.start), range.count, range.period, map.DataText(range));
    }
}

}  // namespace velmora::modbus
