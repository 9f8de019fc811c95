#include <gtest/gtest.h>

#include "runtime/io/frame/chain_matcher.h"
#include "runtime/io/snmpio/variable_value.h"
#include "tests/support/hex_bytes.h"

namespace velmora::snmp {
namespace {

// A value as the agent would send it, taken as the task takes it.
VarValue ReceivedBinding(ByteView binding) {
    Bytes record;
    ByteWriter{record}.I32Le(1).I32Le(static_cast<std::int32_t>(binding.size())).Append(binding);
    ByteView rest = record;
    SnmpVarBind bind;
    EXPECT_TRUE(SnmpParseVarOp(rest, bind));
    VarValue taken;
    taken.Take(bind);
    return taken;
}

VarValue ReceivedBytes(std::uint8_t type, ByteView value) {
    Bytes binding(kSnmpMaxDatagram);
    const std::array<std::int32_t, 2> oid{1, 3};
    binding.resize(static_cast<std::size_t>(SnmpBuildVarOp(binding, oid, type, value) - binding.data()));
    return ReceivedBinding(binding);
}

template <PlainRecord Number>
VarValue Received(std::uint8_t type, Number number) {
    return ReceivedBytes(type, BytesOf(number));
}

std::optional<double> Read(const VarValue& value, int kind, int element = 0, int index = -1) {
    return PointValue(value, {.kind = element != 0 ? element : kind, .expected = ExpectedType(kind), .index = index});
}

TEST(SnmpVariableValue, EachKindGivesItsNumber) {
    EXPECT_EQ(Read(Received(kAsnCounter64, SnmpCounter64{.high = 1, .low = 5}), kKindCounter64), 4294967301.0);
    // No version-1 agent sends a Counter64, so here it comes as bytes written by hand: 1.3.6 = 2^40 + 2.
    EXPECT_EQ(Read(ReceivedBinding(Hex("300C 06022B06 4606 01 00000000 02")), kKindCounter64), 1099511627778.0);
    EXPECT_EQ(Read(Received(kAsnTimeTicks, std::uint32_t{123}), kKindTimeTicks), 1230);
    EXPECT_EQ(Read(Received(kAsnTimeTicks, std::uint32_t{500000000}), kKindTimeTicks), 705032704) << "modulo 2^32";
    EXPECT_EQ(Read(Received(kAsnInteger, std::int32_t{-7}), kKindInteger), -7);
    EXPECT_EQ(Read(Received(kAsnGauge, std::uint32_t{95}), kKindGauge), 95) << "a Gauge32 is kept as a counter";
    EXPECT_EQ(Read(Received(kAsnFloat, 2.5F), kKindFloat), 2.5);
    EXPECT_EQ(Read(Received(kAsnDouble, 0.125), kKindDouble), 0.125);
    EXPECT_EQ(Read(ReceivedBytes(kAsnOctetString, AsBytes("0x1F")), kKindIntegerText), 31);
}

TEST(SnmpVariableValue, WrongTypesTextsAndIndexesGiveNoValue) {
    EXPECT_FALSE(Read(Received(kAsnGauge, std::uint32_t{1}), kKindInteger));
    EXPECT_FALSE(Read(Received(kAsnInteger, std::int32_t{1}), kKindBoolean));
    EXPECT_FALSE(Read(ReceivedBytes(kAsnOctetString, AsBytes("12a")), kKindIntegerText));
    EXPECT_FALSE(Read(ReceivedBytes(kAsnOctetString, AsBytes("")), kKindIntegerText));
    EXPECT_FALSE(Read(ReceivedBytes(kAsnOctetString, AsBytes("up")), kKindDisplayString)) << "a string has no number";
    EXPECT_FALSE(Read(ReceivedBytes(kAsnNull, ByteView{}), kKindInteger));
}

TEST(SnmpVariableValue, ElementsReadOneBitOrCharacter) {
    const VarValue bits = ReceivedBytes(kAsnBitString, Hex("00 02"));
    EXPECT_EQ(Read(bits, kKindBitString), 0);
    EXPECT_EQ(Read(bits, kKindBitString, kHwBit, 9), 2);
    EXPECT_EQ(Read(bits, kKindBitString, kHwBit, 8), 0);
    EXPECT_FALSE(Read(bits, kKindBitString, kHwBit, 16));
    const VarValue text = ReceivedBytes(kAsnOctetString, Hex("41 FF"));
    EXPECT_EQ(Read(text, kKindDisplayString, kHwByte, 0), 65);
    EXPECT_EQ(Read(text, kKindOctetString, kHwByte, 1), -1) << "signed";
    EXPECT_FALSE(Read(text, kKindOctetString, kHwByte, 2));
}

TEST(SnmpVariableValue, ABindingWithoutValueKeepsTheLastUnlessItIsNull) {
    VarValue value = Received(kAsnInteger, std::int32_t{4});
    value.Take(SnmpVarBind{.type = kAsnInteger});
    EXPECT_EQ(Read(value, kKindInteger), 4);
    value.Take(SnmpVarBind{.type = kAsnNull});
    EXPECT_FALSE(Read(value, kKindInteger));
}

TEST(SnmpVariableValue, DateTextIsReadWithTheAgentsPicture) {
    FmtLocaleInfo dates = FmtGetLocaleInfo();
    dates.shortDatePicture = "mm/dd/yy";
    const VarValue value = ReceivedBytes(kAsnOctetString, AsBytes("12/15/21 10:20:30"));
    const std::optional<double> read =
        PointValue(value, {.kind = kKindDateTimeText, .expected = kAsnOctetString, .dates = &dates});
    ASSERT_TRUE(read);
    EXPECT_NEAR(*read, 44545 + (10 * 3600 + 20 * 60 + 30) / 86400.0, 1e-6);
    EXPECT_FALSE(PointValue(ReceivedBytes(kAsnOctetString, AsBytes("soon")),
                            {.kind = kKindDateTimeText, .expected = kAsnOctetString, .dates = &dates}));
}

}  // namespace
}  // namespace velmora::snmp
