// One device of a master line: which ranges are polled when, and the cache of what it answered.
// Guarded by the line's lock. The functions that return a number follow the exports, error codes included.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "drivers/field/modbus/item_table.h"
#include "drivers/field/modbusmaster/messages.h"
#include "drivers/field/modbusmaster/modbusmaster.h"

namespace velmora::modbus {

class PolledDevice {
public:
    using Time = std::chrono::steady_clock::time_point;

    // How far one visit has come through the tables and their ranges.
    struct Cursor {
        int function = 0;
        std::size_t range = 0;
    };

    explicit PolledDevice(std::uint8_t address) : address_{address} {}

    int SetRanges(int function, int width, ModbusRanges ranges);
    int AddRanges(int function, int width, ModbusRanges ranges);
    int DeleteRanges(int function, int width, ModbusRanges ranges);
    int GetData(int function, int width, ModbusRanges ranges, std::span<std::byte> validity, std::span<std::byte> data);

    // The next range that is due; moves the cursor past it and starts its new period.
    std::optional<Poll> NextPoll(Cursor& cursor, Time now);
    // Takes the answer to a poll. The ranges must not have changed since NextPoll.
    void Take(const Poll& poll, const PollAnswer& answer);
    // Makes the range of a poll due again, because its answer had to be thrown away.
    void Repeat(const Poll& poll);

    [[nodiscard]] bool IsOnline() const { return online_; }

    bool configChanged = true;  // cleared by the line's thread when it starts over from the first table
    ModbusMasterDiagnostic diagnostic;

private:
    struct Schedule {
        ModbusRange range;
        std::optional<Time> periodStart{};  // none: due now

        bool TakeTurn(Time now);
        [[nodiscard]] bool IsFor(const ModbusRange& other) const;
    };

    struct Table {
        explicit Table(int width) : items{width} {}

        ItemTable items;
        std::vector<Schedule> schedules;
    };

    Table* TableOfWidth(int function, int width);
    static int Append(Table& table, ModbusRanges ranges);
    void FallSilent();

    std::uint8_t address_;
    bool online_ = false;
    std::map<int, Table> tables_;
};

}  // namespace velmora::modbus
