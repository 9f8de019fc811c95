// How the configuration names a Modbus value, and how the value lies in its registers.
// Shared by the master task and the data server; no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "drivers/field/modbus/protocol.h"
#include "runtime/io/frame/chain_matcher.h"
#include "runtime/io/frame/device_options.h"

namespace velmora::modbus {

constexpr int kHwRtuUnit = 13;
constexpr int kHwAsciiUnit = 14;
constexpr int kHwRegister = 1100;

inline constexpr ChainLevel kUnitLevel{.types = {kHwRtuUnit, kHwAsciiUnit}};
inline constexpr ChainLevel kRegisterLevel{.types = {kHwRegister}, .givesDirection = true};

// Numbered by the leading digit of a register's address.
enum class TableKind { Coils = 0, DiscreteInputs = 1, InputRegs = 3, HoldingRegs = 4 };

inline constexpr std::array kTableKinds{TableKind::Coils, TableKind::DiscreteInputs, TableKind::InputRegs,
                                        TableKind::HoldingRegs};

template <class Table>
struct TablesByKind {
    Table& operator[](TableKind kind) { return tables[Underlying(kind)]; }
    const Table& operator[](TableKind kind) const { return tables[Underlying(kind)]; }

    std::array<Table, Underlying(TableKind::HoldingRegs) + 1> tables;
};

constexpr bool HoldsWords(TableKind kind) {
    return kind == TableKind::InputRegs || kind == TableKind::HoldingRegs;
}

constexpr bool IsWritable(TableKind kind) {
    return kind == TableKind::Coils || kind == TableKind::HoldingRegs;
}

constexpr int WidthOf(TableKind kind) {
    return HoldsWords(kind) ? kRegisterWidth : kCoilWidth;
}

Function ReadFunctionOf(TableKind kind);

// Flag is a coil or a discrete input, and Bit a bit of a register.
enum class ValueFormat { Flag, Bit, Int, Word, Long, Float };

struct RegisterAddress {
    TableKind table = TableKind::Coils;
    int index = 0;  // as on the wire: the register's number less 1
    ValueFormat format = ValueFormat::Flag;
    int bit = 0;  // 1 to 16, for ValueFormat::Bit

    bool IsPair() const { return format == ValueFormat::Long || format == ValueFormat::Float; }
    std::uint16_t BitMask() const { return static_cast<std::uint16_t>(1U << (bit - 1)); }
};

// The keys of a unit that say how its registers are numbered and ordered.
struct UnitLayout {
    int digits = 5;  // AddrMode
    bool swapLong = false;
    bool swapFloat = false;

    static UnitLayout Read(DeviceOptions options);

    int Multiplier() const;

    // "40001"; for a bit of that register, "40001:3".
    std::string Name(TableKind table, int index) const;
    std::string Name(const RegisterAddress& address) const;
};

// A unit's row, as both tasks read it.
struct UnitRow {
    ModbusLineType lineType = ModbusLineType::Tcp;
    int address = 0;
    UnitLayout layout;

    // On a serial port or behind a gateway the address is the row's number; on the network itself it is UnitID.
    static UnitRow Read(const DeviceChain& chain, bool behindGateway = false);

    bool IsBroadcast() const { return lineType != ModbusLineType::Tcp && address == kBroadcastUnit; }
};

void CheckUnitAddress(DeviceChain& chain, int address);

// What differs between the two roles.
struct RegisterRules {
    IoType writeDirection;        // of the rows whose registers a master writes
    std::string_view bitsPhrase;  // in "0X registers can't have <bitsPhrase>"
};

// The address of a chain that has a register, with `bitRow` below it or null. Refuses the chain for what is wrong.
RegisterAddress ParseRegister(DeviceChain& chain, const DeviceRecord* bitRow, const UnitRow& unit,
                              const RegisterRules& rules);

// The second word is used only by pairs, which begin with their low half unless swapped. A flag is the word 0 or 1.
using ValueWords = std::array<std::uint16_t, 2>;

double DecodeValue(const RegisterAddress& address, const UnitLayout& layout, ValueWords words);

// `present` is the register as it is now: a bit leaves the others in it alone.
ValueWords EncodeValue(const RegisterAddress& address, const UnitLayout& layout, double value, std::uint16_t present);

}  // namespace velmora::modbus
