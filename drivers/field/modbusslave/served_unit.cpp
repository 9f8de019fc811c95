#include "drivers/field/modbusslave/served_unit.h"

#include <algorithm>

#include "core/errors/errors.h"

namespace velmora::modbus {
namespace {

constexpr auto kOwners = static_cast<ItemTable::Flags>(ModbusAccess::Both);

ItemTable::Flags FlagsOf(ModbusAccess mask) {
    return static_cast<ItemTable::Flags>(mask) & kOwners;
}

bool CanServe(int function, int width, ModbusRanges ranges) {
    return IsTableKind(function, width) && std::ranges::all_of(ranges, FitsAddressSpace);
}

}  // namespace

int ServedUnit::SetRanges(int function, int width, ModbusRanges ranges, ModbusAccess mask, ModbusRanges refused) {
    const auto isWithin = [&](const ModbusRange& part) {
        return std::ranges::any_of(
            ranges, [&](const ModbusRange& range) { return part.start >= range.start && part.End() <= range.End(); });
    };
    if (!CanServe(function, width, ranges) || !std::ranges::all_of(refused, isWithin)) return Fail(kEINVAL);
    ItemTable& table = tables_.try_emplace(function, width).first->second;
    table.ChangeWidth(width, kOwners);
    table.Replace(ranges, FlagsOf(mask), kOwners);
    for (const ModbusRange& range : ranges) table.Unmark(range, kUnavailable);  // its values are set anew
    for (const ModbusRange& range : refused) table.Mark(range, kUnavailable);
    return static_cast<int>(ranges.size());
}

int ServedUnit::AddRanges(int function, int width, ModbusRanges ranges, ModbusAccess mask) {
    if (!CanServe(function, width, ranges)) return Fail(kEINVAL);
    ItemTable& table = tables_.try_emplace(function, width).first->second;
    if (table.Width() != width) return Fail(kEINVAL);
    table.Add(ranges, FlagsOf(mask));
    return static_cast<int>(ranges.size());
}

int ServedUnit::DeleteRanges(int function, int width, ModbusRanges ranges, ModbusAccess mask) {
    ItemTable* table = TableOfWidth(function, width);
    if (table == nullptr) return Fail(kEINVAL);
    for (const ModbusRange& range : ranges) table->Remove(range, FlagsOf(mask), kOwners);
    return static_cast<int>(ranges.size());
}

int ServedUnit::SetData(int function, int width, ModbusRanges ranges, ByteView data) {
    ItemTable* table = TableOfWidth(function, width);
    if (table == nullptr) return Fail(kEINVAL);
    int items = 0;
    for (const ModbusRange& range : ranges) {
        if (!table->Holds(range)) return Fail(kENOENT);
        if (table->SizeOf(range) > data.size()) return Fail(kENOMEM);
        table->Write(range, data, Order::Host);
        data = data.subspan(table->SizeOf(range));
        items += range.count;
    }
    return items;
}

int ServedUnit::SetAvailable(int function, int width, ModbusRanges ranges, bool available) {
    ItemTable* table = TableOfWidth(function, width);
    if (table == nullptr) return Fail(kEINVAL);
    if (!std::ranges::all_of(ranges, [&](const ModbusRange& range) { return table->Holds(range); })) {
        return Fail(kENOENT);
    }
    for (const ModbusRange& range : ranges) {
        available ? table->Unmark(range, kUnavailable) : table->Mark(range, kUnavailable);
    }
    return static_cast<int>(ranges.size());
}

const ItemTable* ServedUnit::Table(int function) const {
    const auto found = tables_.find(function);
    return found != tables_.end() ? &found->second : nullptr;
}

ItemTable* ServedUnit::TableOfWidth(int function, int width) {
    const auto found = tables_.find(function);
    return found != tables_.end() && found->second.Width() == width ? &found->second : nullptr;
}

}  // namespace velmora::modbus
