// One slave address that a line answers for: its tables, status values and counters. Guarded by the line's lock.
// The functions that return a number follow the exports of the same purpose, error codes included.
#pragma once

#include <map>

#include "drivers/field/modbus/item_table.h"
#include "drivers/field/modbusslave/modbusslave.h"

namespace velmora::modbus {

class ServedUnit {
public:
    // `refused`, each within one of `ranges`, is unavailable from the start.
    int SetRanges(int function, int width, ModbusRanges ranges, ModbusAccess mask, ModbusRanges refused = {});
    int AddRanges(int function, int width, ModbusRanges ranges, ModbusAccess mask);
    int DeleteRanges(int function, int width, ModbusRanges ranges, ModbusAccess mask);
    int SetData(int function, int width, ModbusRanges ranges, ByteView data);
    int SetAvailable(int function, int width, ModbusRanges ranges, bool available);

    // Marks an item whose value is not good: a read that takes it in is refused.
    static constexpr ItemTable::Flags kUnavailable = 0x4;

    // Null when nothing is served under the code. A table lives as long as its unit.
    [[nodiscard]] const ItemTable* Table(int function) const;

    std::uint8_t exceptionStatus = 0;
    std::uint16_t diagnosticRegister = 0;
    ModbusSlaveDiagnostic diagnostic;

private:
    ItemTable* TableOfWidth(int function, int width);

    std::map<int, ItemTable> tables_;
};

}  // namespace velmora::modbus
