#include "runtime/io/modbusgate/local_unit.h"

#include "drivers/field/modbusslave/modbusslave.h"

namespace velmora::modbus {

void LocalUnit::IoBuildRanges() {
    constexpr int kLongestRange = std::numeric_limits<decltype(ModbusRange::count)>::max();
    for (const TableKind kind : kTableKinds) Registers(kind).IoBuildRanges(WidthOf(kind), kLongestRange);
}

void LocalUnit::InstallRanges(int line, std::string_view lineName) const {
    for (const TableKind kind : kTableKinds) {
        const ModbusAccess access = IsWritable(kind) ? ModbusAccess::Both : ModbusAccess::Served;
        const ModbusRanges ranges = tables_[kind].map.Ranges();
        if (ModbusSlaveSetRanges(line, handle, ReadFunctionOf(kind), WidthOf(kind), ranges, access) < 0) {
            LogPrintf(kLogError, "Unable to setup %dX registers of device %d on line %s\n", kind, address, lineName);
        }
    }
    LogPrintf(kLogInfo, "Device %d on line %s registers are initialized\n", address, lineName);
}

void LocalUnit::Put(const RegisterAddress& address, const RegisterPlace& place, double value) {
    Table& table = tables_[address.table];
    table.map.Put(address, place, layout, value);
    table.changed = true;
}

void LocalUnit::PublishChanges(int line, std::string_view lineName) {
    if (handle == kNoHandle) return;
    for (const TableKind kind : kTableKinds) {
        auto& [map, changed] = tables_[kind];
        if (!changed || map.Count() == 0) continue;
        if (ModbusSlaveSetRangesData(line, handle, ReadFunctionOf(kind), WidthOf(kind), map.Ranges(), map.Image()) >=
            0) {
            changed = false;
        } else {
            LogPrintf(kLogError, "Unable to update %dX registers data of device %d on line %s\n", kind, address,
                      lineName);
        }
    }
}

void LocalUnit::Dump() const {
    int count = 0;
    for (const TableKind kind : kTableKinds) count += tables_[kind].map.Count();
    LogPrintf(kLogRuntime, "  Device %d: output regs %d\n", address, count);
    LogPrintf(kLogRuntime, "    Options: AddrMode=%d, SwapLong=%d, SwapFloat=%d\n", layout.digits, layout.swapLong,
              layout.swapFloat);
    for (const TableKind kind : kTableKinds) {
        const RegisterTable& map = tables_[kind].map;
        for (const ModbusRange& range : map.Ranges()) {
            LogPrintf(kLogRuntime, "    Range: start %s, count %d, %s\n", layout.Name(kind, range.start), range.count,
                      map.DataText(range));
        }
    }
}

}  // namespace velmora::modbus
