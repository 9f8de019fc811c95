#include <gtest/gtest.h>

#include <list>

#include "drivers/field/snmpclient/messages.h"
#include "drivers/field/snmpclient/snmpclient.h"
#include "tests/support/hex_bytes.h"

namespace velmora::snmp {
namespace {

std::vector<std::int32_t> Oid(std::string_view text) {
    std::vector<std::int32_t> oid(kSnmpMaxOidLength);
    oid.resize(static_cast<std::size_t>(std::max(ParseOid(text, oid), 0)));
    return oid;
}

Bytes Binding(std::string_view oid, std::uint8_t type, ByteView value) {
    Bytes buffer(kSnmpMaxDatagram);
    const std::byte* end = SnmpBuildVarOp(buffer, Oid(oid), type, value);
    buffer.resize(end ? static_cast<std::size_t>(end - buffer.data()) : 0);
    return buffer;
}

Bytes Record(std::int32_t number, ByteView binding) {
    Bytes record;
    ByteWriter{record}.I32Le(number).I32Le(static_cast<std::int32_t>(binding.size())).Append(binding);
    return record;
}

TEST(SnmpOidText, ReadsDottedNumbersAndRefusesAnythingElse) {
    const struct {
        std::string_view text;
        int count;
        std::vector<std::int32_t> oid;
    } cases[] = {
        {"1.3.6.1.2.1.1.3.0", 9, {1, 3, 6, 1, 2, 1, 1, 3, 0}},
        {"1..3", 3, {1, 0, 3}},
        {"1.3.", 2, {1, 3}},
        {"4294967295", 1, {-1}},
        {"", 0, {}},
        {"1.3a", -1, {}},
        {"1 .3", -1, {}},
    };
    for (const auto& [text, count, oid] : cases) {
        std::vector<std::int32_t> out(16);
        EXPECT_EQ(ParseOid(text, out), count) << text;
        if (count > 0) {
            EXPECT_EQ(std::vector(out.begin(), out.begin() + count), oid) << text;
        }
    }
    std::array<std::int32_t, 2> two{};
    EXPECT_EQ(SnmpclientStrToOid("1.3.6.1", two), 2) << "the rest of the text is ignored";
    EXPECT_EQ(SnmpclientStrToOid("1.3.6.1", {}), 4) << "counted without being stored";
}

TEST(SnmpOidText, WritesDottedTextOnlyWhereItFits) {
    const std::array<std::int32_t, 3> oid{1, 3, 6};
    std::array<char, 6> text{};
    EXPECT_STREQ(SnmpclientOidToStr(oid, text), "1.3.6");
    std::array<char, 5> small{};
    EXPECT_EQ(SnmpclientOidToStr(oid, small), nullptr) << "no room for the NUL";
    EXPECT_STREQ(SnmpclientOidToStr({}, text), "");
}

TEST(SnmpRequest, IsVersionOneWithLongHeadersAndShortestIntegers) {
    const Bytes binding = Binding("1.3.6.1.2.1.1.3.0", kAsnNull, {});
    EXPECT_EQ(HexText(binding), "30 82 00 0C 06 08 2B 06 01 02 01 01 03 00 05 00");
    const Bytes request = BuildRequest(kGetRequest, "tarnel", 0x1234, binding);
    EXPECT_EQ(HexText(request),
              "30 82 00 2D 02 01 00 04 06 74 61 72 6E 65 6C A0 82 00 1E 02 02 12 34 02 01 00 02 01 00 30 82 00 10 "
              "30 82 00 0C 06 08 2B 06 01 02 01 01 03 00 05 00");
    EXPECT_EQ(HexText(BuildRequest(kSetRequest, "", 128, {})),
              "30 82 00 17 02 01 00 04 00 A3 82 00 0E 02 02 00 80 02 01 00 02 01 00 30 82 00 00");
    EXPECT_EQ(HexText(BuildRequest(kSetRequest, "", -1, {})).substr(39, 8), "02 01 FF");
}

TEST(SnmpRequest, DumpsTheCommunityAsAsterisks) {
    const std::string dump = DumpMasked(BuildRequest(kGetRequest, "solvenx", 1, {}));
    EXPECT_EQ(dump.find("736F6C76656E78"), std::string::npos);
    EXPECT_NE(dump.find("0407**************A0"), std::string::npos) << dump;
}

TEST(SnmpResponse, IsTakenOnlyWithItsRequestIdAndAKnownVersion) {
    // snmpd's answer to a GET of sysUpTime.0: TimeTicks 99.
    const Bytes answer =
        Hex("30 29 02 01 00 04 06 74 61 72 6E 65 6C A2 1C 02 02 12 34 02 01 00 02 01 00 30 10 30 0E 06 08 2B 06 01 02 "
            "01 01 03 00 43 02 00 63");
    const std::optional<Response> response = ParseResponse(answer, 0x1234);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->errorStatus, 0);
    EXPECT_EQ(HexText(response->bindings), "30 0E 06 08 2B 06 01 02 01 01 03 00 43 02 00 63");
    EXPECT_FALSE(ParseResponse(answer, 0x1235));

    Bytes version3 = answer;
    version3[4] = std::byte{3};
    EXPECT_FALSE(ParseResponse(version3, 0x1234));
    for (std::size_t cut = 0; cut < answer.size(); ++cut) {
        EXPECT_FALSE(ParseResponse(ByteView{answer}.first(cut), 0x1234)) << cut;
    }
}

TEST(SnmpBinding, WritesOpaqueFloatAndDoubleMostSignificantFirst) {
    const float single = 1.5F;
    const double twice = -2.0;
    EXPECT_EQ(HexText(Binding("1.3", kAsnFloat, BytesOf(single))), "30 82 00 0C 06 01 2B 44 07 9F 78 04 3F C0 00 00");
    EXPECT_EQ(HexText(Binding("1.3", kAsnDouble, BytesOf(twice))),
              "30 82 00 10 06 01 2B 44 0B 9F 79 08 C0 00 00 00 00 00 00 00");
    const std::int32_t negative = -2;
    EXPECT_EQ(HexText(Binding("1.3", kAsnInteger, BytesOf(negative))), "30 82 00 06 06 01 2B 02 01 FE");
    EXPECT_TRUE(Binding("1.3", 0x99, {}).empty()) << "an unknown type";
    EXPECT_TRUE(Binding("1.3", kAsnInteger, AsBytes("12345")).empty()) << "an integer is four bytes";
}

TEST(SnmpBinding, ParsesEveryRecordAndSkipsAnEmptyOneByItsHead) {
    const std::uint32_t ticks = 4000000000U;
    Bytes records = Record(2, {});
    const Bytes ticked = Record(5, Binding("1.3.6.1.2.1.1.3.0", kAsnTimeTicks, BytesOf(ticks)));
    records.insert(records.end(), ticked.begin(), ticked.end());

    ByteView rest = records;
    SnmpVarBind bind;
    ASSERT_TRUE(SnmpParseVarOp(rest, bind));
    EXPECT_EQ(bind.number, 2);
    EXPECT_EQ(bind.valueLength, 0U);
    ASSERT_EQ(rest.size(), ticked.size()) << "an empty record takes only its own 8 bytes";

    ASSERT_TRUE(SnmpParseVarOp(rest, bind));
    EXPECT_EQ(bind.number, 5);
    EXPECT_EQ(bind.nameLength, 9U);
    EXPECT_EQ(bind.name[7], 3);
    EXPECT_EQ(bind.type, kAsnTimeTicks);
    std::uint8_t type = 0;
    std::uint32_t value = 0;
    ASSERT_TRUE(AsnParseUnsignedInt(bind.value, type, value));
    EXPECT_EQ(value, ticks);
    EXPECT_TRUE(rest.empty());
    EXPECT_FALSE(SnmpParseVarOp(rest, bind));
}

TEST(SnmpBinding, DecodesEachValueKindBackToFixedWidths) {
    const SnmpCounter64 wide{.high = 1, .low = 5};
    const float single = 3.25F;
    const double twice = 1e100;
    const std::int32_t integer = -70000;
    std::uint8_t type = 0;
    SnmpVarBind bind;
    std::list<Bytes> records;
    const auto decode = [&](const Bytes& binding) {
        ByteView rest = records.emplace_back(Record(1, binding));
        EXPECT_TRUE(SnmpParseVarOp(rest, bind));
        return bind.value;
    };

    SnmpCounter64 readWide;
    ASSERT_TRUE(AsnParseUnsignedInt64(decode(Binding("1.3", kAsnCounter64, BytesOf(wide))), type, readWide));
    EXPECT_EQ(readWide.high, 1U);
    EXPECT_EQ(readWide.low, 5U);
    float readSingle = 0;
    ASSERT_TRUE(AsnParseFloat(decode(Binding("1.3", kAsnFloat, BytesOf(single))), type, readSingle));
    EXPECT_EQ(type, kAsnOpaqueFloat);
    EXPECT_EQ(readSingle, single);
    double readTwice = 0;
    ASSERT_TRUE(AsnParseDouble(decode(Binding("1.3", kAsnDouble, BytesOf(twice))), type, readTwice));
    EXPECT_EQ(readTwice, twice);
    std::int32_t readInteger = 0;
    ASSERT_TRUE(AsnParseInt(decode(Binding("1.3", kAsnInteger, BytesOf(integer))), type, readInteger));
    EXPECT_EQ(readInteger, integer);
    std::array<std::byte, 16> text{};
    std::size_t length = 0;
    ASSERT_TRUE(AsnParseString(decode(Binding("1.3", kAsnOctetString, AsBytes("room 7"))), type, text, length));
    EXPECT_EQ(AsText(std::span{text}.first(length)), "room 7");
    EXPECT_FALSE(AsnParseString(bind.value.first(3), type, text, length)) << "a value cut short";
}

}  // namespace
}  // namespace velmora::snmp
