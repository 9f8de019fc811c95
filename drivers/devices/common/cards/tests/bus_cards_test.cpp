// The card table and the coding of channels in the registers.
#include <gmock/gmock.h>

#include <array>
#include <cmath>

#include "drivers/devices/common/cards/bus_cards.h"

namespace velmora::cards {
namespace {

using Area = std::array<std::uint8_t, kDataAreaSize>;

TEST(BusCards, CountsFollowTheTable) {
    struct Case {
        std::uint32_t id;
        int result;
        int read, write;
    };
    for (const Case& card : {Case{0x0D, -1, 0, 0},
                             {0x03, 1, 0, 0},
                             {0x0C, 1, 0, 0},
                             {0x00, 1, 0, 0},
                             {0x22, 1, 8, 2},
                             {0x44, 1, 14, 14},
                             {0x1234, -1, 0, 0}}) {
        int read = 9;
        int write = 9;
        EXPECT_EQ(KmbusGetCardRegCounts(card.id, read, write), card.result) << card.id;
        EXPECT_EQ(read, card.read) << card.id;
        EXPECT_EQ(write, card.write) << card.id;
    }
    int inputs = 5;
    int outputs = 5;
    EXPECT_EQ(KmbusGetCardChannelCounts(0x0B, inputs, outputs), -1);
    EXPECT_EQ(inputs, 5) << "left as it was";
    EXPECT_EQ(KmbusGetCardChannelCounts(0x00, inputs, outputs), 1);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(KmbusGetCardChannelCounts(0x43, inputs, outputs), 1);
    EXPECT_EQ(outputs, 21);
}

TEST(BusCards, ChannelsAreDecodedFromTheirRegisters) {
    Area area{0x80, 0x00, 0x00, 0x01};
    double value = 0;
    EXPECT_EQ(KmbusGetCardChannelValue(0x28, 1, area.data(), value), 1);
    EXPECT_EQ(value, 2147483649.0);
    EXPECT_EQ(KmbusGetCardChannelValue(0x22, 2, area.data(), value), 1);
    EXPECT_EQ(value, 1);
    Area bits{0x20, 0x01};
    EXPECT_EQ(KmbusGetCardChannelValue(0x42, 1, bits.data(), value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(KmbusGetCardChannelValue(0x42, 14, bits.data(), value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(KmbusGetCardChannelValue(0x42, 15, bits.data(), value), -1);
    EXPECT_EQ(KmbusGetCardChannelValue(0x40, 1, bits.data(), value), -1) << "a card without inputs";
    EXPECT_EQ(KmbusGetCardChannelValue(0x22, 1, nullptr, value), -1);
}

TEST(BusCards, AnOutputChangesOnlyItsOwnBytesOrBit) {
    Area area{};
    EXPECT_EQ(KmbusSetCardChannelValue(0x43, 8, area.data(), 1), 1);
    EXPECT_EQ(area[1], 0x01);
    EXPECT_EQ(KmbusSetCardChannelValue(0x43, 21, area.data(), std::nan("")), 1);
    EXPECT_EQ(area[0], 0x20);
    EXPECT_EQ(KmbusSetCardChannelValue(0x43, 7, area.data(), 65535.9), 1);
    EXPECT_EQ(area[14], 0xFF);
    EXPECT_EQ(area[15], 0xFF);
    EXPECT_EQ(KmbusSetCardChannelValue(0x26, 9, area.data(), -1.0), 1);
    EXPECT_EQ(area[16], 0xFF);
    EXPECT_EQ(area[17], 0xFF);
    double value = 0;
    EXPECT_EQ(KmbusGetCardOutChannelValue(0x26, 9, area.data(), value), 1);
    EXPECT_EQ(value, 65535);
    EXPECT_EQ(KmbusSetCardChannelValue(0x22, 1, area.data(), 65536.0), 1);
    EXPECT_EQ(area[0], 0x00) << "65536 keeps its low 16 bits";
    EXPECT_EQ(KmbusSetCardChannelValue(0x43, 8, area.data(), 0), 1);
    EXPECT_EQ(area[1], 0x00);

    const Area before = area;
    EXPECT_EQ(KmbusSetCardChannelValue(0x22, 0, area.data(), 5), -1);
    EXPECT_EQ(KmbusSetCardChannelValue(0x22, 3, area.data(), 5), -1);
    EXPECT_EQ(KmbusSetCardChannelValue(0x22, 1, nullptr, 5), -1);
    EXPECT_EQ(area, before);
}

TEST(BusCards, NamesAndStatusTexts) {
    char buffer[20];
    EXPECT_STREQ(KmbusGetCardString(0x1234, buffer, sizeof buffer), "0x1234");
    EXPECT_STREQ(KmbusGetCardString(0x10022, buffer, sizeof buffer), "KM-22");
    EXPECT_STREQ(KmbusGetCardString(0x0A, buffer, sizeof buffer), "KM-06");
    EXPECT_STREQ(KmbusGetCardString(0, buffer, sizeof buffer), "0x0000");
    EXPECT_STREQ(KmbusGetCardString(0x0D, nullptr, 0), "KM-0D");
    EXPECT_STREQ(KmbusGetCardStatusString(0xCC), "LOST");
    EXPECT_STREQ(KmbusGetCardStatusString(0x66), "UNKNOWN");
    EXPECT_STREQ(KmbusGetCardStatusString(7), "----");
    EXPECT_STREQ(KmbusGetLineStatusString(255), "ERROR");
    EXPECT_STREQ(KmbusGetLineStatusString(2), "----");
}

}  // namespace
}  // namespace velmora::cards
