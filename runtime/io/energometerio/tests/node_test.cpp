// energometerio on a running node against a scripted CE303 on a pty.
#include <gmock/gmock.h>

#include "core/time/date_time.h"
#include "drivers/devices/energometer/tests/ce303_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace ce303_frames;
using testing::HasSubstr;
using testing::Not;
using enum TBasicType;

constexpr int kEnergometerIo = 79;
constexpr int kSerialPort = 2;
constexpr int kCe303 = 3003;
constexpr int kCe304 = 3004;
constexpr int kGroup = 1006;
constexpr int kTariff = 154;
constexpr int kParameter = 1001;
constexpr std::string_view kQuickLine = "FirstByteTimeout=150\nLastByteTimeout=20\nRetryCount=1\nScanDelay=10";

// "(123456)" and its BCC.
constexpr std::string_view kOtherPassword = "01 50 31 02 28 31 32 33 34 35 36 29 03 0C";

class Energometerio : public testing::Test {
protected:
    Energometerio() {
        config.AddTask(kEnergometerIo, TaskGroup::Input);
        for (const auto& [request, answer] : {std::pair{kSignOn, kIdentity},
                                              {kProgramming, kProgrammingAnswer},
                                              {kPassword, kAck},
                                              {kTime, kTimeAnswer},
                                              {kDate, kDateAnswer},
                                              {kVolta, kVoltaAnswer},
                                              {kMonth, kMonthAnswer}}) {
            meter.On(Hex(request), Hex(answer));
        }
        meter.On(Hex(kOtherPassword), Hex("15"));
    }

    DeviceRecord& Meter(std::string_view options = "Password=777777\nOfflineFilter=1\nTZ=UTC0", int model = kCe303) {
        DeviceRecord& port = config.AddChain({{kSerialPort, meter.Path(), kQuickLine}});
        return config.AddDevice(port, {model, 25, options});
    }

    // A point whose range holds a mains voltage or a date.
    const PointRecord& WideInput(std::string_view name, TBasicType type, DeviceRecord& channel) {
        constexpr double kTop = 1e6;
        PointRecord& point = config.AddInput(name, type, channel);
        point.euMax = kTop;
        return point;
    }

    const PointRecord& Voltage(DeviceRecord& meterRow) { return WideInput("U2", Real, Parameter(meterRow, 400, 3)); }

    DeviceRecord& Parameter(DeviceRecord& meterRow, int group, int number) {
        return config.AddDevice(config.AddDevice(meterRow, {kGroup, group}), {kParameter, number});
    }

    DeviceRecord& TariffParameter(DeviceRecord& meterRow, int group, int tariff, int number) {
        return config.AddDevice(config.AddDevice(config.AddDevice(meterRow, {kGroup, group}), {kTariff, tariff}),
                                {kParameter, number});
    }

    TestNode& Start() {
        return node.emplace(config, TestNodeOptions{.taskArguments = {{kEnergometerIo, "-g 7"}},
                                                    .environment = {"VELMORA_RETRY_MS=10"}});
    }

    ScriptedPty meter;
    NodeConfig config;
    std::optional<TestNode> node;
};

TEST_F(Energometerio, ConfiguredParametersReachTheirPointsAndNothingElseIsAsked) {
    DeviceRecord& ce303 = Meter();
    const PointRecord& voltage = Voltage(ce303);
    const PointRecord& clock = WideInput("Clock", Lreal, Parameter(ce303, 100, 1));
    const PointRecord& month = config.AddInput("Month", Real, TariffParameter(ce303, 510, 2, 1));
    const PointRecord& online = config.AddDiagnostic("Online", ce303);
    const PointRecord& underTariff = config.AddInput("U2 by tariff", Real, TariffParameter(ce303, 400, 0, 3));
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForGood(voltage)) << running.Journal();
    EXPECT_DOUBLE_EQ(running.Value(voltage), 221.5);
    EXPECT_TRUE(running.WaitForStatus(underTariff, PointStatus::IoError)) << "only energies lie under a tariff";
    EXPECT_TRUE(running.WaitForGood(month));
    EXPECT_DOUBLE_EQ(running.Value(month), 3.5);
    EXPECT_TRUE(running.WaitForGood(clock));
    const double expected =
        DtEncodeDateTime({.year = 2020, .month = 3, .day = 1, .hour = 12, .minute = 30, .second = 45});
    EXPECT_NEAR(running.Value(clock), expected, 1e-8);
    EXPECT_TRUE(running.WaitForValue(online, 1));

    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kBreak)) >= 2; }));
    const std::string pass =
        StrPrintf("%s %s %s %s %s %s %s %s", kSignOn, kProgramming, kPassword, kTime, kDate, kVolta, kMonth, kBreak);
    EXPECT_THAT(HexText(meter.Received()), testing::StartsWith(pass + " " + pass));

    running.Signal(kEnergometerIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("      VOLTA         220.5/221.5/222.5\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("  Device 25: type CE303, state ONLINE"));
    EXPECT_TRUE(running.WaitForJournal("    Data: scan params 0x00000003/0x00000002/0x00000001"));
    EXPECT_TRUE(running.WaitForJournal(", device 25, group 510, tariff 2, param 1, value 3.5"));
    EXPECT_THAT(running.Journal(), Not(HasSubstr("777777")));
}

TEST_F(Energometerio, ASilentMeterMarksItsPointsAndRecovers) {
    DeviceRecord& ce303 = Meter();
    const PointRecord& voltage = Voltage(ce303);
    WideInput("Clock", Lreal, Parameter(ce303, 100, 1));
    const PointRecord& online = config.AddDiagnostic("Online", ce303);
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForGood(voltage)) << running.Journal();

    meter.On(Hex(kVolta), Hex(kVoltaRefused));
    ASSERT_TRUE(running.WaitForStatus(voltage, PointStatus::IoError));
    EXPECT_DOUBLE_EQ(running.Value(voltage), 221.5) << "never another value";
    EXPECT_TRUE(running.WaitForValue(online, 1)) << "the clock still comes";

    meter.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
    EXPECT_TRUE(running.WaitForValue(online, 0));
    meter.On(Hex(kVolta), Hex(kVoltaAnswer));
    meter.SetResponder({});
    EXPECT_TRUE(running.WaitForGood(voltage));
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

TEST_F(Energometerio, AReloadKeepsThePortAndTakesAChangedPassword) {
    DeviceRecord& ce303 = Meter("Password=123456\nOfflineFilter=1");
    const PointRecord& voltage = Voltage(ce303);
    TestNode& running = Start();
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kOtherPassword)) >= 1; })) << running.Journal();
    EXPECT_FALSE(running.IsGood(voltage));
    running.ClearJournal();

    ce303.options = "Password=777777\nOfflineFilter=1";
    running.Reload(config);
    const std::string line = meter.Path();
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Line %s already opened", line)));
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Device 25 on line %s is created", line))) << running.Journal();
    EXPECT_TRUE(running.WaitForGood(voltage));
    EXPECT_THAT(running.Journal(), Not(HasSubstr("is closed")));
    running.Signal(kEnergometerIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("    Options: Password=******, OfflineFilter=1, TZ=\"\""));
    EXPECT_THAT(running.Journal(), Not(HasSubstr("777777")));
}

TEST_F(Energometerio, FaultyRowsAreRefusedWithTheirReason) {
    DeviceRecord& ce303 = Meter();
    const PointRecord& tariff6 = config.AddInput("T6", Real, TariffParameter(ce303, 510, 6, 1));
    const PointRecord& untariffed = config.AddInput("Bare", Real, Parameter(ce303, 510, 1));
    const PointRecord& tariff5 = config.AddInput("T5", Real, TariffParameter(ce303, 510, 5, 1));
    TestNode& running = Start();
    EXPECT_TRUE(running.WaitForStatus(tariff6, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(untariffed, PointStatus::ConfigError));
    EXPECT_FALSE(running.Status(tariff5).Has(PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), HasSubstr("6 - invalid tariff number"));
    EXPECT_THAT(running.Journal(), HasSubstr("1 - invalid param number"));
}

TEST_F(Energometerio, ACe304sTariffsBeyondTheArraysOfSixHaveNoValue) {
    DeviceRecord& ce304 = Meter("Password=777777\nOfflineFilter=1", kCe304);
    const PointRecord& tariff2 = config.AddInput("T2", Real, TariffParameter(ce304, 510, 2, 1));
    const PointRecord& tariff6 = config.AddInput("T6", Real, TariffParameter(ce304, 510, 6, 1));
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForGood(tariff2)) << running.Journal();
    EXPECT_DOUBLE_EQ(running.Value(tariff2), 3.5);
    EXPECT_TRUE(running.WaitForStatus(tariff6, PointStatus::IoError));
    EXPECT_FALSE(running.Status(tariff6).Has(PointStatus::ConfigError));
    EXPECT_DOUBLE_EQ(running.Value(tariff6), 0);
}

}  // namespace
}  // namespace velmora
