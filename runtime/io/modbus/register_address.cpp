#include "runtime/io/modbus/register_address.h"

#include <algorithm>
#include <bit>

#include "core/points/value_cast.h"

namespace velmora::modbus {
namespace {

constexpr NumberRange kAddressDigits{4, 6};
constexpr NumberRange kRegisterNumbers{1, 65535};
constexpr NumberRange kBitNumbers{1, kRegisterWidth};
constexpr int kDefaultUnitId = 255;

ValueFormat FormatOf(const DeviceRecord& row, TableKind table) {
    if (row.daType == TBasicType::Dint) return ValueFormat::Long;
    if (row.daType == TBasicType::Real) return ValueFormat::Float;
    if (!HoldsWords(table)) return ValueFormat::Flag;
    return row.irMin < 0 ? ValueFormat::Int : ValueFormat::Word;
}

RegisterAddress SplitNumber(DeviceChain& chain, const DeviceRecord& row, const UnitLayout& layout) {
    const int given = row.nIndex;
    const auto table = static_cast<TableKind>(given / layout.Multiplier());
    const int number = given % layout.Multiplier();
    if (std::ranges::find(kTableKinds, table) == kTableKinds.end()) chain.Refuse("%d - invalid register type", given);
    if (!kRegisterNumbers.Holds(number)) chain.Refuse("%d - invalid register number", given);
    return {.table = table, .index = number - 1, .format = FormatOf(row, table)};
}

std::uint32_t Join(ValueWords words, bool swapped) {
    if (swapped) std::swap(words[0], words[1]);
    return words[0] | std::uint32_t{words[1]} << kRegisterWidth;
}

ValueWords Halve(std::uint32_t bits, bool swapped) {
    const auto low = static_cast<std::uint16_t>(bits);
    const auto high = static_cast<std::uint16_t>(bits >> kRegisterWidth);
    return swapped ? ValueWords{high, low} : ValueWords{low, high};
}

}  // namespace

Function ReadFunctionOf(TableKind kind) {
    switch (kind) {
        case TableKind::Coils: return kReadCoils;
        case TableKind::DiscreteInputs: return kReadDiscreteInputs;
        case TableKind::InputRegs: return kReadInputRegs;
        case TableKind::HoldingRegs: break;
    }
    return kReadHoldingRegs;
}

UnitLayout UnitLayout::Read(DeviceOptions options) {
    UnitLayout layout{.swapLong = options.Flag("SwapLong"), .swapFloat = options.Flag("SwapFloat")};
    if (const int digits = options.Integer("AddrMode"); kAddressDigits.Holds(digits)) layout.digits = digits;
    return layout;
}

int UnitLayout::Multiplier() const {
    constexpr std::array kMultipliers{1'000, 10'000, 100'000};
    return kMultipliers[digits - kAddressDigits.lowest];
}

std::string UnitLayout::Name(TableKind table, int index) const {
    return StrPrintf("%0*d", digits, Underlying(table) * Multiplier() + index + 1);
}

std::string UnitLayout::Name(const RegisterAddress& address) const {
    const std::string name = Name(address.table, address.index);
    return address.format == ValueFormat::Bit ? StrPrintf("%s:%d", name, address.bit) : name;
}

UnitRow UnitRow::Read(const DeviceChain& chain, bool behindGateway) {
    const DeviceRecord& row = chain[kUnitLevel];
    const DeviceOptions options{row};
    UnitRow unit{.address = row.nIndex, .layout = UnitLayout::Read(options)};
    if (chain.Find(kSerialPortLevel)) {
        unit.lineType = row.hwType == kHwAsciiUnit ? ModbusLineType::Ascii : ModbusLineType::Rtu;
    } else if (!behindGateway) {
        unit.address = options.Integer("UnitID", kDefaultUnitId);
    }
    return unit;
}

void CheckUnitAddress(DeviceChain& chain, int address) {
    chain.Require(address, {0, kMaxAddress}, "Modbus device address");
}

RegisterAddress ParseRegister(DeviceChain& chain, const DeviceRecord* bitRow, const UnitRow& unit,
                              const RegisterRules& rules) {
    const bool written = chain.Direction() == rules.writeDirection;
    if (unit.IsBroadcast() && !written) {
        chain.Refuse("Modbus %s device 0 can't accept READ commands",
                     unit.lineType == ModbusLineType::Ascii ? "ASCII" : "RTU");
    }

    RegisterAddress address = SplitNumber(chain, chain[kRegisterLevel], unit.layout);
    const TableKind table = address.table;
    if (written && !IsWritable(table)) chain.Refuse("%dX registers can't be a WRITE registers", table);
    if (address.IsPair() && !HoldsWords(table)) {
        chain.Refuse("%dX registers can't be a %s type", table, address.format == ValueFormat::Long ? "LONG" : "FLOAT");
    }
    if (bitRow) {
        if (!HoldsWords(table)) chain.Refuse("%dX registers can't have %s", table, rules.bitsPhrase);
        chain.Require(bitRow->nIndex, kBitNumbers, "bit number");
        address.format = ValueFormat::Bit;
        address.bit = bitRow->nIndex;
    }
    return address;
}

double DecodeValue(const RegisterAddress& address, const UnitLayout& layout, ValueWords words) {
    switch (address.format) {
        case ValueFormat::Bit: return (words[0] & address.BitMask()) != 0 ? 1 : 0;
        case ValueFormat::Int: return static_cast<std::int16_t>(words[0]);
        case ValueFormat::Long: return static_cast<std::int32_t>(Join(words, layout.swapLong));
        case ValueFormat::Float: return std::bit_cast<float>(Join(words, layout.swapFloat));
        case ValueFormat::Flag:
        case ValueFormat::Word: break;
    }
    return words[0];
}

ValueWords EncodeValue(const RegisterAddress& address, const UnitLayout& layout, double value, std::uint16_t present) {
    switch (address.format) {
        case ValueFormat::Flag: return {value != 0};
        case ValueFormat::Bit: {
            const int mask = address.BitMask();
            return {static_cast<std::uint16_t>(value != 0 ? present | mask : present & ~mask)};
        }
        case ValueFormat::Long: return Halve(static_cast<std::uint32_t>(RoundToDint(value)), layout.swapLong);
        case ValueFormat::Float:
            return Halve(std::bit_cast<std::uint32_t>(static_cast<float>(value)), layout.swapFloat);
        case ValueFormat::Int:
        case ValueFormat::Word: break;
    }
    return {static_cast<std::uint16_t>(RoundToInt(value))};
}

}  // namespace velmora::modbus
