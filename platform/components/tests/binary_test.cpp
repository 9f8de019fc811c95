// The binary form of a stored tree, byte for byte: each kind of value behind its kind byte, and the object headers.
#include <gtest/gtest.h>

#include "platform/components/property.h"
#include "platform/components/text/binary.h"
#include "platform/components/text/parser.h"

namespace velmora {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::string Short(std::string_view text) {
    return static_cast<char>(text.size()) + std::string{text};
}

TEST(BinaryStream, EveryKindOfValueTakesItsKindByte) {
    const TObjectNode root = ParseObjectText(
        "object Main: TSheet\r\n"
        "  Small = -5\r\n"
        "  Middle = 300\r\n"
        "  Large = 70000\r\n"
        "  Huge = 5000000000\r\n"
        "  Scale = 1.500000000000000000\r\n"
        "  Ratio = 0.5s\r\n"
        "  Price = 2.5c\r\n"
        "  Visible = True\r\n"
        "  Hidden = False\r\n"
        "  Buddy = nil\r\n"
        "  Color = clRed\r\n"
        "  Caption = 'On'\r\n"
        "  Style = [fsBold, fsItalic]\r\n"
        "  Data = {0AFF}\r\n"
        "  Items = <\r\n"
        "    item\r\n"
        "      Width = 2\r\n"
        "    end>\r\n"
        "  inherited Lamp1: TLamp [1]\r\n"
        "  end\r\n"
        "end\r\n");
    std::string expected = "TPF0" + Short("TSheet") + Short("Main");
    expected += Short("Small") + Bytes({2, 0xFB});
    expected += Short("Middle") + Bytes({3, 0x2C, 0x01});
    expected += Short("Large") + Bytes({4, 0x70, 0x11, 0x01, 0x00});
    expected += Short("Huge") + Bytes({19, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0, 0, 0});
    expected += Short("Scale") + Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F});
    expected += Short("Ratio") + Bytes({15, 0x00, 0x00, 0x00, 0x3F});
    expected += Short("Price") + Bytes({16, 0xA8, 0x61, 0, 0, 0, 0, 0, 0});
    expected += Short("Visible") + Bytes({9}) + Short("Hidden") + Bytes({8}) + Short("Buddy") + Bytes({13});
    expected += Short("Color") + Bytes({7}) + Short("clRed");
    expected += Short("Caption") + Bytes({6}) + Short("On");
    expected += Short("Style") + Bytes({11}) + Short("fsBold") + Short("fsItalic") + Bytes({0});
    expected += Short("Data") + Bytes({10, 2, 0, 0, 0, 0x0A, 0xFF});
    expected += Short("Items") + Bytes({14, 1}) + Short("Width") + Bytes({2, 2, 0, 0});
    expected += Bytes({0});  // the end of the properties
    expected += Bytes({0xF3, 2, 1}) + Short("TLamp") + Short("Lamp1") + Bytes({0, 0});
    expected += Bytes({0});  // the end of the children
    EXPECT_EQ(ObjectToBinary(root), expected);
}

TEST(BinaryStream, ALongStringIsALongStringAndALongNameIsRefused) {
    TObjectNode root{.name = "Main", .className = "TSheet"};
    root.properties.push_back({.name = "Caption", .value = TValueNode::String(std::string(300, 'x'))});
    const std::string binary = ObjectToBinary(root);
    const std::string head = "TPF0" + Short("TSheet") + Short("Main") + Short("Caption");
    EXPECT_EQ(binary.substr(0, head.size() + 5), head + Bytes({12, 0x2C, 0x01, 0, 0}));
    EXPECT_EQ(binary.size(), head.size() + 5 + 300 + 2);
    root.name = std::string(256, 'N');
    EXPECT_THROW(ObjectToBinary(root), EPropertyError);
}

}  // namespace
}  // namespace velmora
