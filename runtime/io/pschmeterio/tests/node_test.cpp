// pschmeterio on a running node against a scripted PSCh-3TA on a pty.
#include <gmock/gmock.h>

#include "core/time/date_time.h"
#include "drivers/devices/pschmeter/tests/psch_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace psch_frames;
using enum TBasicType;

constexpr int kPschmeterIo = 52;
constexpr int kSerialPort = 2;
constexpr int kPsch07 = 1901;
constexpr int kParameter = 1001;
constexpr std::string_view kQuickLine = "FirstByteTimeout=150\nLastByteTimeout=20\nRetryCount=1\nScanDelay=10";

class Pschmeterio : public testing::Test {
protected:
    Pschmeterio() {
        config.AddTask(kPschmeterIo, TaskGroup::Input);
        meter.On(Hex(kDateTime), Hex(kDateTimeAnswer));
        meter.On(Hex(kTariff1), Hex(kTariff1Answer));
    }

    DeviceRecord& Meter(std::string_view options) {
        DeviceRecord& port = config.AddChain({{kSerialPort, meter.Path(), kQuickLine}});
        return config.AddDevice(port, {kPsch07, 7, options});
    }

    const PointRecord& Value(DeviceRecord& row, int number) {
        PointRecord& point =
            config.AddInput(StrPrintf("P%d", number), Lreal, config.AddDevice(row, {kParameter, number}));
        point.euMax = 1e6;
        return point;
    }

    TestNode& Start() {
        return node.emplace(
            config, TestNodeOptions{.taskArguments = {{kPschmeterIo, "-g 7"}}, .environment = {"VELMORA_RETRY_MS=10"}});
    }

    ScriptedPty meter;
    NodeConfig config;
    std::optional<TestNode> node;
};

TEST_F(Pschmeterio, ConfiguredParametersReachTheirPointsAndASilentMeterRecovers) {
    DeviceRecord& psch = Meter("Password=93641\nOfflineFilter=1\nTZ=UTC0");
    const PointRecord& tariff1 = Value(psch, 4);
    const PointRecord& clock = Value(psch, 1);
    const PointRecord& deviceId = Value(psch, 12);
    const PointRecord& online = config.AddDiagnostic("Online", psch);
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForGood(tariff1)) << running.Journal();
    EXPECT_THAT(running.Journal(), testing::HasSubstr("pschmeterio started, version 4.0.27.17"));
    EXPECT_DOUBLE_EQ(running.Value(tariff1), 510);
    EXPECT_TRUE(running.WaitForGood(clock));
    EXPECT_NEAR(running.Value(clock),
                DtEncodeDateTime({.year = 2026, .month = 12, .day = 28, .hour = 14, .minute = 30, .second = 15}), 1e-8);
    EXPECT_TRUE(running.WaitForStatus(deviceId, PointStatus::IoError));
    EXPECT_TRUE(running.WaitForValue(online, 1));
    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kTariff1)) >= 2; }));
    const std::string pass = StrPrintf("%s %s", kDateTime, kTariff1);
    EXPECT_THAT(HexText(meter.Received()), testing::StartsWith(pass + " " + pass));

    running.Signal(kPschmeterIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("  Device 007: type PSCH-3TA.07, state ONLINE"));
    EXPECT_TRUE(running.WaitForJournal("    Data: scan params 0x00000009, quality 0x00000009"));
    EXPECT_TRUE(running.WaitForJournal("      Tariff1       510\t\tGOOD"));
    EXPECT_THAT(running.Journal(), testing::Not(testing::HasSubstr("93641")));

    meter.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
    EXPECT_TRUE(running.WaitForStatus(tariff1, PointStatus::IoError));
    EXPECT_DOUBLE_EQ(running.Value(tariff1), 510);
    EXPECT_TRUE(running.WaitForValue(online, 0));
    meter.SetResponder({});
    EXPECT_TRUE(running.WaitForGood(tariff1));
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

TEST_F(Pschmeterio, AReloadKeepsThePortAndTakesAChangedPassword) {
    DeviceRecord& psch = Meter("Password=11111\nOfflineFilter=1");
    const PointRecord& tariff1 = Value(psch, 4);
    const PointRecord& address = [&]() -> const PointRecord& {
        DeviceRecord& far =
            config.AddDevice(config.AddChain({{kSerialPort, meter.Path(), kQuickLine}}), {kPsch07, 1000});
        return config.AddDiagnostic("Far", far);
    }();
    TestNode& running = Start();
    EXPECT_TRUE(running.WaitForStatus(address, PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), testing::HasSubstr("1000 - invalid device address"));
    EXPECT_FALSE(running.IsGood(tariff1));
    running.ClearJournal();

    psch.options = "Password=93641\nOfflineFilter=1";
    running.Reload(config);
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Line %s already opened", meter.Path())));
    EXPECT_TRUE(running.WaitForGood(tariff1)) << running.Journal();
    EXPECT_THAT(running.Journal(), testing::Not(testing::HasSubstr("is closed")));
    EXPECT_THAT(running.Journal(), testing::Not(testing::HasSubstr("93641")));
}

}  // namespace
}  // namespace velmora
