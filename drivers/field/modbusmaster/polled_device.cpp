#include "drivers/field/modbusmaster/polled_device.h"

#include <algorithm>

#include "core/errors/errors.h"

namespace velmora::modbus {
namespace {

constexpr ItemTable::Flags kPolled = 1;
constexpr ItemTable::Flags kValid = 2;

bool CanPoll(int function, int width, ModbusRanges ranges) {
    return IsTableKind(function, width) && std::ranges::all_of(ranges, [width](const ModbusRange& range) {
               return range.count >= 1 && range.count * width <= kMaxReadBits && FitsAddressSpace(range);
           });
}

}  // namespace

int PolledDevice::SetRanges(int function, int width, ModbusRanges ranges) {
    if (!CanPoll(function, width, ranges)) return Fail(kEINVAL);
    Table& table = tables_.try_emplace(function, width).first->second;
    table.schedules.reserve(ranges.size());
    configChanged = true;
    table.items.ChangeWidth(width, kPolled);
    table.items.Replace(ranges, kPolled, kPolled);
    table.schedules.clear();
    return Append(table, ranges);
}

int PolledDevice::AddRanges(int function, int width, ModbusRanges ranges) {
    if (!CanPoll(function, width, ranges)) return Fail(kEINVAL);
    Table& table = tables_.try_emplace(function, width).first->second;
    if (table.items.Width() != width) return Fail(kEINVAL);
    configChanged = true;
    table.items.Add(ranges, kPolled);
    return Append(table, ranges);
}

int PolledDevice::Append(Table& table, ModbusRanges ranges) {
    for (const ModbusRange& range : ranges) table.schedules.push_back({.range = range});
    return static_cast<int>(ranges.size());
}

int PolledDevice::DeleteRanges(int function, int width, ModbusRanges ranges) {
    Table* table = TableOfWidth(function, width);
    if (table == nullptr) return Fail(kEINVAL);
    configChanged = true;
    for (const ModbusRange& range : ranges) {
        table->items.Remove(range, kPolled, kPolled);
        const auto same = std::ranges::find_if(table->schedules, [&](const Schedule& s) { return s.IsFor(range); });
        if (same != table->schedules.end()) table->schedules.erase(same);
    }
    return static_cast<int>(ranges.size());
}

int PolledDevice::GetData(int function, int width, ModbusRanges ranges, std::span<std::byte> validity,
                          std::span<std::byte> data) {
    const Table* table = TableOfWidth(function, width);
    if (table == nullptr) return Fail(kEINVAL);
    if (!online_) return 0;

    const ItemTable& items = table->items;
    std::size_t copied = 0;
    for (const ModbusRange& range : ranges) {
        if (!items.Holds(range)) return Fail(kENOENT);
        if (items.SizeOf(range) > data.size()) return Fail(kENOMEM);
        if (!validity.empty()) {
            if (PackedSize(copied + range.count, 1) > validity.size()) return Fail(kENOMEM);
            for (std::size_t i = 0; i < range.count; ++i) {
                SetBit(validity, copied + i, items.Has(range.start + i, kValid));
            }
        }
        items.Read(range, data, Order::Host);
        data = data.subspan(items.SizeOf(range));
        copied += range.count;
    }
    return static_cast<int>(copied);
}

std::optional<Poll> PolledDevice::NextPoll(Cursor& cursor, Time now) {
    for (auto entry = tables_.lower_bound(cursor.function); entry != tables_.end(); ++entry) {
        auto& [function, table] = *entry;
        if (function != cursor.function) cursor = {.function = function};
        while (cursor.range < table.schedules.size()) {
            Schedule& schedule = table.schedules[cursor.range++];
            if (!schedule.TakeTurn(now)) continue;
            return Poll{.address = address_,
                        .function = static_cast<std::uint8_t>(function),
                        .range = schedule.range,
                        .dataSize = table.items.SizeOf(schedule.range)};
        }
    }
    return std::nullopt;
}

void PolledDevice::Take(const Poll& poll, const PollAnswer& answer) {
    online_ = answer.kind != PollAnswer::Kind::Missing;
    ItemTable& items = tables_.at(poll.function).items;
    switch (answer.kind) {
        case PollAnswer::Kind::Missing: FallSilent(); break;
        case PollAnswer::Kind::Refused: items.Unmark(poll.range, kValid); break;
        case PollAnswer::Kind::Data:
            items.Write(poll.range, answer.data, Order::Wire);
            items.Mark(poll.range, kValid);
            break;
    }
}

void PolledDevice::Repeat(const Poll& poll) {
    const auto entry = tables_.find(poll.function);
    if (entry == tables_.end()) return;
    for (Schedule& schedule : entry->second.schedules) {
        if (schedule.IsFor(poll.range)) schedule.periodStart.reset();
    }
}

void PolledDevice::FallSilent() {
    for (auto& [function, table] : tables_) {
        for (Schedule& schedule : table.schedules) {
            table.items.Unmark(schedule.range, kValid);
            schedule.periodStart.reset();
        }
    }
}

PolledDevice::Table* PolledDevice::TableOfWidth(int function, int width) {
    const auto found = tables_.find(function);
    return found != tables_.end() && found->second.items.Width() == width ? &found->second : nullptr;
}

bool PolledDevice::Schedule::TakeTurn(Time now) {
    if (!periodStart) {
        periodStart = now;
        return true;
    }
    if (range.period == 0) return false;
    if (range.period < 0) return true;
    // The schedule keeps its phase, and missed periods are not caught up.
    const std::chrono::milliseconds period{range.period};
    const auto periodsPassed = (now - *periodStart) / period;
    *periodStart += periodsPassed * period;
    return periodsPassed > 0;
}

bool PolledDevice::Schedule::IsFor(const ModbusRange& other) const {
    return range.start == other.start && range.count == other.count;
}

}  // namespace velmora::modbus
