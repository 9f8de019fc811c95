#include "tools/probes/modbus/item_prompts.h"

#include <bit>

namespace velmora::probe {
namespace {

void AppendPair(Registers& registers, std::uint32_t value) {
    registers.push_back(static_cast<std::uint16_t>(value));
    registers.push_back(static_cast<std::uint16_t>(value >> modbus::kRegisterWidth));
}

}  // namespace

ModbusRange RangePrompt::Ask(std::string_view items, int most) {
    return {.start = static_cast<std::uint16_t>(start.Ask("start address", 0, highestStart)),
            .count = static_cast<std::uint16_t>(quantity.Ask(StrPrintf("quantity of %s", items), 1, most))};
}

Bytes AskBits(std::string_view item, const ModbusRange& range) {
    Bytes bits(modbus::PackedSize(range.count, modbus::kCoilWidth));
    for (std::size_t i = 0; i < range.count; ++i) {
        modbus::SetBit(bits, i, Ask(StrPrintf("%s %d value (0/1)", item, range.start + i), 0) != 0);
    }
    return bits;
}

Registers AskRegisters(std::string_view item, const ModbusRange& range) {
    Registers registers;
    for (std::size_t address = range.start; address < range.End(); ++address) {
        registers.push_back(static_cast<std::uint16_t>(Ask(StrPrintf("%s %d value (0..65535)", item, address), 0)));
    }
    return registers;
}

Registers AskLongs(const ModbusRange& range) {
    Registers registers;
    for (std::size_t number = range.start; number < range.End(); ++number) {
        AppendPair(registers, static_cast<std::uint32_t>(Ask(StrPrintf("LONG %d value", number), 0)));
    }
    return registers;
}

Registers AskFloats(const ModbusRange& range, std::string_view zero) {
    Registers registers;
    for (std::size_t number = range.start; number < range.End(); ++number) {
        const auto value = static_cast<float>(AskReal(StrPrintf("FLOAT %d value", number), zero));
        AppendPair(registers, std::bit_cast<std::uint32_t>(value));
    }
    return registers;
}

std::vector<int> Signed(std::span<const std::uint16_t> registers) {
    std::vector<int> values;
    for (const std::uint16_t value : registers) values.push_back(static_cast<std::int16_t>(value));
    return values;
}

}  // namespace velmora::probe
