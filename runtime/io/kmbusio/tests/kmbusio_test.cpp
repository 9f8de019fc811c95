// kmbusio on a running node: with this system's driver, which opens no card bus, and over a stand-in bus whose cards
// read back what was written to them.
#include <gmock/gmock.h>

#include "core/text/printf.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using enum TBasicType;

constexpr int kKmbusIn = 45;
constexpr int kKmbusOut = 46;
constexpr int kCardBus = 30;
constexpr int kKm22 = 411;
constexpr int kKm42 = 421;
constexpr int kUnknownCard = 417;
constexpr int kChannel = 1000;

class Kmbusio : public testing::Test {
protected:
    Kmbusio() {
        config.AddTask(kKmbusIn, TaskGroup::Input);
        config.AddTask(kKmbusOut, TaskGroup::Output);
    }

    DeviceRecord& Card(int hwType, int slot) {
        return config.AddDevice(config.AddChain({{kCardBus, 0, "OfflineFilter=0"}}), {hwType, slot});
    }

    DeviceRecord& Channel(DeviceRecord& card, int number, IoType direction) {
        DeviceRecord& channel = config.AddDevice(card, {kChannel, number});
        channel.ioType = direction;
        return channel;
    }

    // With the stand-in bus, whose cards these are.
    TestNode& Start(std::string_view standIn = {}) {
        TestNodeOptions options{.taskArguments = {{kKmbusIn, "-g 7"}, {kKmbusOut, "-g 7"}}};
        if (!standIn.empty()) {
            const std::string command = "\"$(BIN_DIR)/../tests/kmbusio_standin\" -A$(ADM_ID) -g 7";
            options.taskCommands = {{kKmbusIn, command}, {kKmbusOut, command}};
            options.environment = {StrPrintf("KMBUS_STANDIN=%s", standIn)};
        }
        return node.emplace(config, options);
    }

    NodeConfig config;
    std::optional<TestNode> node;
};

TEST_F(Kmbusio, WithoutACardBusEveryCardPointIsFaulty) {
    DeviceRecord& card = Card(kKm22, 1);
    const PointRecord& input = config.AddInput("In", Dint, Channel(card, 1, IoType::Input));
    const PointRecord& output = config.AddOutput("Out", Dint, Channel(card, 1, IoType::Output));
    const PointRecord& online = config.AddDiagnostic("Card", card);
    TestNode& running = Start();
    EXPECT_TRUE(running.WaitForStatus(input, PointStatus::IoError)) << running.Journal();
    EXPECT_TRUE(running.WaitForStatus(output, PointStatus::IoError));
    EXPECT_TRUE(running.WaitForValue(online, 0));
    EXPECT_THAT(running.Journal(), HasSubstr("Unable to open KMBUS line. Error code 120."));
}

TEST_F(Kmbusio, OutputsReachTheirCardAndAWrongCardIsMarked) {
    DeviceRecord& card = Card(kKm22, 1);
    const PointRecord& input = config.AddInput("In", Dint, Channel(card, 2, IoType::Input));
    const PointRecord& output = config.AddOutput("Out", Dint, Channel(card, 2, IoType::Output));
    const PointRecord& online = config.AddDiagnostic("Card", card);
    DeviceRecord& wrong = Card(kKm22, 3);
    const PointRecord& wrongInput = config.AddInput("Wrong", Dint, Channel(wrong, 1, IoType::Input));
    const PointRecord& wrongCard = config.AddDiagnostic("WrongCard", wrong);
    TestNode& running = Start("1:22,3:42");

    ASSERT_TRUE(running.WaitForValue(online, 1)) << running.Journal();
    running.Write(output, 42);
    EXPECT_TRUE(running.WaitForValue(input, 42)) << "register 1 read back from the card";
    EXPECT_TRUE(running.IsGood(input));
    EXPECT_TRUE(running.WaitForStatus(wrongInput, PointStatus::IoError)) << "a KM-42 sits where a KM-22 should";
    EXPECT_EQ(running.Value(wrongCard), 0);

    running.Signal(kKmbusIn, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("*** Begin of kmbus configuration ***")) << "named after the driver";
    EXPECT_TRUE(running.WaitForJournal("    Card 01: KM-22, input channels 8, output channels 2, state UP"));
    EXPECT_TRUE(running.WaitForJournal("      OUT 2: 42"));
    EXPECT_TRUE(running.WaitForJournal("    Card 03: KM-22, input channels 8, output channels 2, state DOWN"));
}

TEST_F(Kmbusio, FaultyRowsAreRefusedWithTheirReason) {
    const PointRecord& slot = config.AddInput("Slot", Dint, Channel(Card(kKm22, 16), 1, IoType::Input));
    const PointRecord& channel = config.AddInput("Channel", Dint, Channel(Card(kKm22, 2), 9, IoType::Input));
    config.AddInput("Other", Dint, Channel(Card(kUnknownCard, 4), 1, IoType::Input));
    TestNode& running = Start("2:22");
    EXPECT_TRUE(running.WaitForStatus(slot, PointStatus::ConfigError)) << running.Journal();
    EXPECT_TRUE(running.WaitForStatus(channel, PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), HasSubstr("16 - invalid card number"));
    EXPECT_THAT(running.Journal(), HasSubstr("9 - invalid channel number"));
    EXPECT_THAT(running.Journal(), HasSubstr(StrPrintf("Point %d ignored: linked device", slot.pointNo)));
    EXPECT_THAT(running.Journal(), testing::Not(HasSubstr("unknown card type"))) << "not this task's card";
    EXPECT_THAT(running.Journal(), HasSubstr("SHM Update: input points 2, output 0, diagnostic 0, cards 1"));
}

}  // namespace
}  // namespace velmora
