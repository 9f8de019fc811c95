#include "drivers/field/modbus/framing.h"

#include "tests/support/hex_bytes.h"

namespace velmora::modbus {
namespace {

std::string Decode(ModbusLineType type, ByteView received) {
    Bytes frame{received.begin(), received.end()};
    const DecodedFrame decoded = DecodeSerialFrame(type, frame);
    return HexText(decoded.message) + decoded.fault;
}

TEST(Framing, RtuCarriesItsCrcLowByteFirst) {
    Bytes frame;
    EXPECT_EQ(HexText(EncodeSerialFrame(ModbusLineType::Rtu, Hex("01 03 00 00 00 0A"), frame)),
              "01 03 00 00 00 0A C5 CD");
    EXPECT_EQ(Decode(ModbusLineType::Rtu, frame), "01 03 00 00 00 0A");
    EXPECT_EQ(Decode(ModbusLineType::Rtu, Hex("01 03 00 00 00 0A CD C5")), "CRC (read 8 bytes)");
    EXPECT_EQ(Decode(ModbusLineType::Rtu, Hex("01 7E 80")), "CRC (read 3 bytes)");
}

TEST(Framing, AsciiIsCheckedFromItsEndsInwards) {
    Bytes frame;
    EXPECT_EQ(AsText(EncodeSerialFrame(ModbusLineType::Ascii, Hex("01 03 02 00 64"), frame)), ":010302006496\r\n");
    const std::pair<std::string_view, std::string_view> cases[] = {
        {":010302006496\r\n", "01 03 02 00 64"},
        {":0107f8\r\n", "01 07"},
        {"x010302006496\r\n", "START (read \"x\", required \":\")"},
        {":010302006496\n\r", "END (read <0A><0D>, required <0D><0A>)"},
        {":", "END (read <00><3A>, required <0D><0A>)"},
        {":010302006497\r\n", "LRC (read 9 bytes)"},
        {":0103020p6496\r\n", "LRC (read 9 bytes)"},
        {":01FF\r\n", "LRC (read 5 bytes)"},
        {":\r\n", "LRC (read 3 bytes)"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Decode(ModbusLineType::Ascii, AsBytes(text)), expected);
}

}  // namespace
}  // namespace velmora::modbus
