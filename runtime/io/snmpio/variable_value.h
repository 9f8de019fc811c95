// What the SNMP task makes of a polled binding: the value kept under its stored type, and the point value that a
// variable kind or a bit or byte element gives from it. No I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/format/formats.h"
#include "drivers/field/snmpclient/snmpclient.h"

namespace velmora::snmp {

constexpr int kHwAgent = 1800;
constexpr int kKindBoolean = 1801;
constexpr int kKindInteger = 1802;
constexpr int kKindBitString = 1803;
constexpr int kKindOctetString = 1804;
constexpr int kKindCounter = 1805;
constexpr int kKindGauge = 1806;
constexpr int kKindTimeTicks = 1807;
constexpr int kKindDisplayString = 1808;
constexpr int kKindCounter64 = 1809;
constexpr int kKindFloat = 1810;
constexpr int kKindDouble = 1811;
constexpr int kKindDateTimeText = 1821;
constexpr int kKindIntegerText = 1822;
constexpr int kHwByte = 1005;

// The BER type that a variable kind must have; 0 for a kind that none has.
std::uint8_t ExpectedType(int kind);

struct VarValue {
    std::uint8_t received = kAsnNull;
    std::uint8_t stored = kAsnNull;
    bool good = false;
    std::int32_t integer = 0;
    std::uint32_t unsignedInteger = 0;
    SnmpCounter64 wide{};
    float single = 0;
    double twice = 0;
    std::string text;  // of a BIT STRING with its first byte, the count of unused bits

    // Takes a binding. One without a value changes nothing, unless it says NULL.
    void Take(const SnmpVarBind& bind);
    std::string ValueText() const;  // for the dump
};

struct Conversion {
    int kind = 0;  // the variable's kind, or the element's type
    std::uint8_t expected = 0;
    int index = -1;                        // of the bit or byte element
    const FmtLocaleInfo* dates = nullptr;  // for text read as a date-time
};

// The point's value, or nothing for STAT_IO_ERROR.
std::optional<double> PointValue(const VarValue& value, const Conversion& conversion);

std::string_view TypeName(std::uint8_t type);

}  // namespace velmora::snmp
