#include <gtest/gtest.h>

#include "drivers/devices/apc/replies.h"

namespace velmora::apc {
namespace {

constexpr int kVoltage = 3;  // "L"
constexpr int kTemperature = 8;

TEST(UpsReplies, ValueRepliesStoreTheNumberOrSayWhatIsWrong) {
    ApcLineData data;
    FlagSet<UpsQuality> supported;
    EXPECT_EQ(TakeSerialReply(kVoltage, "230.4\r\n", data, supported), Reply::Good);
    EXPECT_FLOAT_EQ(data.inputVoltage, 230.4F);
    EXPECT_TRUE(data.quality.Has(UpsQuality::InputVoltage));

    EXPECT_EQ(TakeSerialReply(kVoltage, "231.0\r\n!", data, supported), Reply::Alert);
    EXPECT_FLOAT_EQ(data.inputVoltage, 231.0F);
    EXPECT_EQ(TakeSerialReply(kVoltage, "232\r\nx", data, supported), Reply::Invalid);
    EXPECT_FALSE(data.quality.Has(UpsQuality::InputVoltage));
    EXPECT_EQ(TakeSerialReply(kVoltage, "NA\r\n", data, supported), Reply::Invalid);
    EXPECT_EQ(TakeSerialReply(kVoltage, "230", data, supported), Reply::Invalid) << "without its line end";

    EXPECT_EQ(TakeSerialReply(7, "0042:\r\n", data, supported), Reply::Good);
    EXPECT_FLOAT_EQ(data.runtimeMinutes, 42);
    EXPECT_EQ(TakeSerialReply(7, "0042\r\n", data, supported), Reply::Invalid) << "minutes end with a colon";
    EXPECT_EQ(TakeSerialReply(kIdentify, "SM\r\n", data, supported), Reply::Good);
    EXPECT_EQ(data.quality, FlagSet<UpsQuality>{});
    EXPECT_EQ(TakeSerialReply(kIdentify, "SM\r\nX", data, supported), Reply::Invalid);
}

TEST(UpsReplies, StatusFlagsGiveOneStateAndTheFaults) {
    const struct {
        unsigned flags;
        FlagSet<UpsStatus> status;
    } cases[] = {
        {0x08, UpsStatus::Online},
        {0x10, UpsStatus::OnBattery},
        {0x18, UpsStatus::Off},
        {0x88, UpsStatus::Online | UpsStatus::BatteryFailure},
        {0x2C, UpsStatus::Online | UpsStatus::Overload | UpsStatus::Boost},
    };
    for (const auto& [flags, status] : cases) EXPECT_EQ(StatusOfFlags(flags), status) << flags;

    ApcLineData data;
    FlagSet<UpsQuality> supported;
    EXPECT_EQ(TakeSerialReply(kStatus, "88\r\n", data, supported), Reply::Good);
    EXPECT_EQ(data.status, UpsStatus::Online | UpsStatus::BatteryFailure);
    EXPECT_TRUE(data.quality.HasAll(UpsQuality::Status | UpsQuality::BatteryFailure | UpsQuality::Overload));

    EXPECT_EQ(StatusOfFlagText("0001"), UpsStatus::Online);
    EXPECT_EQ(StatusOfFlagText("01"), UpsStatus::OnBattery);
    EXPECT_EQ(StatusOfFlagText("0000000001"), UpsStatus::Off | UpsStatus::Calibrate);
    EXPECT_EQ(StatusOfFlagText(std::string(65, '1')), FlagSet<UpsStatus>{}) << "longer than 64 is not used";
}

TEST(UpsReplies, CapabilitiesListTheValuesAfterTheSecondDot) {
    ApcLineData data;
    FlagSet<UpsQuality> supported;
    EXPECT_EQ(TakeSerialReply(kCapabilities, "3.!$%+?=#|.LOPfj+BQ\r\n", data, supported), Reply::Good);
    EXPECT_TRUE(supported.HasAll(UpsQuality::InputVoltage | UpsQuality::BatteryVoltage | UpsQuality::Status));
    EXPECT_FALSE(supported.Has(UpsQuality::Temperature)) << "no C in the list";
    EXPECT_EQ(TakeSerialReply(kCapabilities, "3.LOP\r\n", data, supported), Reply::Invalid);
    EXPECT_EQ(TakeSerialReply(kCapabilities, "3..LO!P\r\n", data, supported), Reply::Invalid);
    EXPECT_EQ(TakeSerialReply(kTemperature, "25.5\r\n", data, supported), Reply::Good);
}

}  // namespace
}  // namespace velmora::apc
