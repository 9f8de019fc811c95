// The questions that the Modbus probes ask about coils and registers: which ones, and what values they get.
// A LONG or a FLOAT takes two registers, the low half first.
#pragma once

#include <vector>

#include "drivers/field/modbus/protocol.h"
#include "tools/probes/frame/devices.h"

namespace velmora::probe {

using Registers = std::vector<std::uint16_t>;

inline constexpr int kMostPairs = modbus::kMaxReadRegs / 2;

struct RangePrompt {
    int highestStart;
    RememberedNumber start{0};
    RememberedNumber quantity{1};

    ModbusRange Ask(std::string_view items, int most);
};

// One question for each item of the range.
Bytes AskBits(std::string_view item, const ModbusRange& range);
Registers AskRegisters(std::string_view item, const ModbusRange& range);
Registers AskLongs(const ModbusRange& range);
Registers AskFloats(const ModbusRange& range, std::string_view zero);

// The label and every value in `format`, on one line.
template <class Values>
void PrintRow(std::string_view label, PrintfFormat<std::ranges::range_value_t<Values>> format, const Values& values) {
    std::string row{label};
    for (const auto& value : values) row += StrPrintf(format, value);
    Print("%s\n", row);
}

std::vector<int> Signed(std::span<const std::uint16_t> registers);

}  // namespace velmora::probe
