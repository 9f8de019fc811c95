#include "runtime/io/modbusgate/local_unit.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "drivers/field/modbusslave/modbusslave.h"

namespace velmora::modbus {
namespace {

// The registers of the ranges that `takes` is true for, as ranges of consecutive ones within each.
template <class Predicate>
std::vector<ModbusRange> RangesWhere(ModbusRanges ranges, Predicate takes) {
    std::vector<ModbusRange> taken;
    for (const ModbusRange& range : ranges) {
        for (int index = range.start; index < static_cast<int>(range.End()); ++index) {
            if (!takes(index)) continue;
            if (index > range.start && !taken.empty() && taken.back().End() == static_cast<std::size_t>(index)) {
                ++taken.back().count;
            } else {
                taken.push_back({.start = static_cast<std::uint16_t>(index), .count = 1});
            }
        }
    }
    return taken;
}

// The image's values of these registers, laid out as the driver takes them.
Bytes ImageOf(const RegisterTable& map, TableKind kind, ModbusRanges ranges) {
    Bytes data;
    for (const ModbusRange& range : ranges) {
        const std::size_t start = data.size();
        data.resize(start + PackedSize(range.count, WidthOf(kind)));
        for (int item = 0; item < range.count; ++item) {
            const std::uint16_t value = map.ItemAt(range.start + item).value_or(0);
            if (HoldsWords(kind)) {
                std::memcpy(&data[start + item * sizeof value], &value, sizeof value);
            } else {
                SetBit(std::span{data}.subspan(start), item, value != 0);
            }
        }
    }
    return data;
}

}  // namespace

void LocalUnit::Inherit(const LocalUnit& old) {
    LineDevice::Inherit(old);
    for (const TableKind kind : kTableKinds) {
        const Table& from = old.tables_[kind];
        Table& to = tables_[kind];
        to.served.clear();
        to.leftBefore = from.leftToMasters;
        // Only what the driver has been given: values or goodness not given yet leave nothing sure in it.
        if (from.changed || from.allGood || !from.goodness.empty()) continue;
        for (const ModbusRange& range : from.map.Ranges()) {
            for (int index = range.start; index < range.start + range.count; ++index) {
                if (!from.badPoints.contains(index)) to.served.emplace(index, from.map.ItemAt(index).value_or(0));
            }
        }
    }
}

bool LocalUnit::ServesOn(const Table& table, int index) {
    const auto found = table.served.find(index);
    return found != table.served.end() && table.map.ItemAt(index) == found->second && !table.badPoints.contains(index);
}

void LocalUnit::IoBuildRanges() {
    constexpr int kLongestRange = std::numeric_limits<decltype(ModbusRange::count)>::max();
    for (const TableKind kind : kTableKinds) {
        Table& table = tables_[kind];
        table.map.IoBuildRanges(WidthOf(kind), kLongestRange);
        table.badPoints.clear();
        table.goodness.clear();
        table.allGood = true;
        table.leftToMasters.clear();
        table.published = false;
    }
}

bool LocalUnit::Publishes(const Table& table, int index) {
    return !table.leftToMasters.contains(index) || (!table.published && !table.leftBefore.contains(index));
}

void LocalUnit::InstallRanges(int line, std::string_view lineName) const {
    for (const TableKind kind : kTableKinds) {
        const ModbusAccess access = IsWritable(kind) ? ModbusAccess::Both : ModbusAccess::Served;
        // The driver serves new ranges at once, keeping the values of the registers it had. One that it served good
        // and that shows the same value now goes on answering; every other is refused, from the same moment, until the
        // task has put in its value and judged it, so that none is read as a good 0 or as what the last configuration
        // made of it.
        const ModbusRanges ranges = tables_[kind].map.Ranges();
        const std::vector<ModbusRange> waiting =
            RangesWhere(ranges, [&](int index) { return !ServesOn(tables_[kind], index); });
        const int set =
            ModbusSlaveSetRangesRefusing(line, handle, ReadFunctionOf(kind), WidthOf(kind), ranges, access, waiting);
        if (set < 0) {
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

void LocalUnit::SetGood(const RegisterAddress& address, bool good) {
    Table& table = tables_[address.table];
    const int registers = address.IsPair() ? 2 : 1;
    for (int index = address.index; index < address.index + registers; ++index) {
        const auto found = table.badPoints.find(index);
        const int before = found != table.badPoints.end() ? found->second : 0;
        const int after = good ? std::max(before - 1, 0) : before + 1;
        if (after == 0) {
            if (found != table.badPoints.end()) table.badPoints.erase(found);
        } else {
            table.badPoints[index] = after;
        }
        if ((before == 0) != (after == 0)) table.goodness.emplace_back(index, after == 0);
    }
}

void LocalUnit::PublishChanges(int line, std::string_view lineName) {
    if (handle == kNoHandle) return;
    for (const TableKind kind : kTableKinds) {
        Table& table = tables_[kind];
        if (table.changed && table.map.Count() > 0) PublishData(table, kind, line, lineName);
        PublishGoodness(table, kind, line, lineName);
    }
}

void LocalUnit::PublishData(Table& table, TableKind kind, int line, std::string_view lineName) const {
    const RegisterTable& map = table.map;
    int set = 0;
    if (table.leftToMasters.empty()) {
        set = ModbusSlaveSetRangesData(line, handle, ReadFunctionOf(kind), WidthOf(kind), map.Ranges(), map.Image());
    } else {
        const std::vector<ModbusRange> ranges =
            RangesWhere(map.Ranges(), [&](int index) { return Publishes(table, index); });
        set = ranges.empty() ? 0
                             : ModbusSlaveSetRangesData(line, handle, ReadFunctionOf(kind), WidthOf(kind), ranges,
                                                        ImageOf(map, kind, ranges));
    }
    if (set >= 0) {
        table.changed = false;
        table.published = true;
    } else {
        LogPrintf(kLogError, "Unable to update %dX registers data of device %d on line %s\n", kind, address, lineName);
    }
}

// After the data, so that a value that turns good is never read as it was before.
void LocalUnit::PublishGoodness(Table& table, TableKind kind, int line, std::string_view lineName) const {
    const auto tell = [&](ModbusRanges ranges, bool good) {
        if (ModbusSlaveSetRangesAvailable(line, handle, ReadFunctionOf(kind), WidthOf(kind), ranges, good) >= 0) return;
        LogPrintf(kLogError, "Unable to update %dX registers quality of device %d on line %s\n", kind, address,
                  lineName);
    };
    // After a rebuild the registers that the setup refused are opened once the task has judged them: those without a
    // point that is not live.
    if (std::exchange(table.allGood, false)) {
        table.goodness.clear();
        const std::vector<ModbusRange> good =
            RangesWhere(table.map.Ranges(), [&](int index) { return !table.badPoints.contains(index); });
        if (!good.empty()) tell(good, true);
    }
    for (const auto& [index, good] : table.goodness) {
        const ModbusRange range{.start = static_cast<std::uint16_t>(index), .count = 1};
        tell({&range, 1}, good);
    }
    table.goodness.clear();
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
