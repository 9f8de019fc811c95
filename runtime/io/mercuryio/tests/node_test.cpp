// mercuryio on a running node against a scripted Mercury 230 on a pty.
#include <gmock/gmock.h>

#include "core/time/date_time.h"
#include "drivers/devices/mercury/tests/mrc_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace mrc_frames;
using enum TBasicType;

constexpr int kMercuryIo = 54;
constexpr int kSerialPort = 2;
constexpr int kMeterHw = 2100;
constexpr int kEnergyGroup = 2101;
constexpr int kTariff = 2102;
constexpr int kMonitor = 2103;
constexpr int kParameter = 1001;
constexpr std::string_view kQuickLine = "FirstByteTimeout=150\nLastByteTimeout=20\nRetryCount=1\nScanDelay=10";

class Mercuryio : public testing::Test {
protected:
    Mercuryio() {
        config.AddTask(kMercuryIo, TaskGroup::Input);
        meter.On(Hex(kOpen), Hex(kOpenAnswer));
        meter.On(Hex(kCurrentTime), Hex(kCurrentTimeAnswer));
        meter.On(Hex(kVoltage), Hex(kVoltageAnswer));
        meter.On(Hex(kRow5), Hex(kRow5Answer));
        for (const std::string_view request : kMonth) meter.On(Hex(request), Hex(kMonthAnswer));
    }

    const PointRecord& Point(DeviceRecord& parent, int code) {
        PointRecord& point =
            config.AddInput(StrPrintf("P%d", code), Lreal, config.AddDevice(parent, {kParameter, code}));
        point.euMax = 1e6;
        return point;
    }

    TestNode& Start() {
        return node.emplace(
            config, TestNodeOptions{.taskArguments = {{kMercuryIo, "-g 7"}}, .environment = {"VELMORA_RETRY_MS=10"}});
    }

    ScriptedPty meter;
    NodeConfig config;
    std::optional<TestNode> node;
};

TEST_F(Mercuryio, EnergiesAndMeasuredValuesReachTheirPointsWithTheirScale) {
    DeviceRecord& port = config.AddChain({{kSerialPort, meter.Path(), kQuickLine}});
    DeviceRecord& mercury = config.AddDevice(port, {kMeterHw, 1, "OfflineFilter=1\nTZ=UTC0"});
    DeviceRecord& monitor = config.AddDevice(mercury, {kMonitor, 0});
    DeviceRecord& tariff2 = config.AddDevice(config.AddDevice(mercury, {kEnergyGroup, 0}), {kTariff, 2});
    const PointRecord& energy = Point(tariff2, 14);
    const PointRecord& u1 = Point(monitor, 19);
    const PointRecord& u2 = Point(monitor, 20);
    const PointRecord& clock = Point(monitor, 0);
    const PointRecord& online = config.AddDiagnostic("Online", mercury);
    // A parameter row that reads nothing stands for its meter: an input point on it is not linked, a diagnostic one is.
    DeviceRecord& unread = config.AddDevice(monitor, {kParameter, 21});
    const PointRecord& ignored = config.AddInput("Ignored", Lreal, unread);
    unread.ioType = IoType::None;
    const PointRecord& onlineByRow = config.AddDiagnostic("OnlineByRow", unread);
    // A code that no energy has still shows its tariff in the dump, and asks for nothing.
    const PointRecord& noEnergy =
        Point(config.AddDevice(config.AddDevice(mercury, {kEnergyGroup, 0}), {kTariff, 3}), 40);
    const PointRecord& badTariff = [&]() -> const PointRecord& {
        return Point(config.AddDevice(config.AddDevice(mercury, {kEnergyGroup, 0}), {kTariff, 5}), 1);
    }();
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForGood(energy)) << running.Journal();
    EXPECT_TRUE(running.WaitForValue(energy, 2.0)) << "50000 by the constant 25000, read after the energies";
    EXPECT_TRUE(running.WaitForGood(u1));
    EXPECT_NEAR(running.Value(u1), 230.15, 1e-9);
    EXPECT_TRUE(running.WaitForStatus(u2, PointStatus::IoError)) << "0x3FFFFF is no value";
    EXPECT_TRUE(running.WaitForGood(clock));
    EXPECT_NEAR(running.Value(clock),
                DtEncodeDateTime({.year = 2026, .month = 3, .day = 28, .hour = 14, .minute = 30, .second = 45}), 1e-8);
    EXPECT_TRUE(running.WaitForValue(online, 1));
    EXPECT_TRUE(running.WaitForValue(onlineByRow, 1));
    EXPECT_TRUE(running.WaitForStatus(noEnergy, PointStatus::IoError));
    EXPECT_TRUE(running.WaitForStatus(badTariff, PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), testing::HasSubstr("5 - invalid tarif number"));

    ASSERT_TRUE(WaitUntil([&] { return meter.TimesReceived(Hex(kVoltage)) >= 2; }));
    const std::string pass = StrPrintf("%s %s %s %s %s %s %s %s %s", kOpen, kCurrentTime, kMonth[0], kMonth[1],
                                       kMonth[2], kMonth[3], kMonth[4], kRow5, kVoltage);
    EXPECT_THAT(HexText(meter.Received()), testing::StartsWith(pass + " " + pass));

    running.Signal(kMercuryIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("  Device 001: tarifs 0x0000000C, state ONLINE"));
    EXPECT_TRUE(running.WaitForJournal("    Options: Password=******, OfflineFilter=1, TZ=\"UTC0\""));
    EXPECT_TRUE(running.WaitForJournal("      Cur Month A- Tarif 2  2.000000       \tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("      U phase 1         23015\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("      Serial            0\t\tBAD"));
    EXPECT_TRUE(running.WaitForJournal("      Off Time                   30/12/1899\t\tBAD"));
    EXPECT_THAT(running.Journal(), testing::ContainsRegex("      Cur Time {19}28/03/2026 [0-9:]+\t\tGOOD"));
    EXPECT_THAT(running.Journal(), testing::Not(testing::HasSubstr("582936")));
    EXPECT_TRUE(running.WaitForJournal("Points: input 6, disgnostic 2"));
    EXPECT_TRUE(running.WaitForJournal(
        StrPrintf("  Point %d: input, line %s, device 001, param 19, value 230.15", u1.pointNo, meter.Path())));
    EXPECT_THAT(running.Journal(), testing::Not(testing::HasSubstr(StrPrintf("  Point %d:", ignored.pointNo))));

    meter.On(Hex(kMonth[2]), Hex(kMonthShort));
    EXPECT_TRUE(running.WaitForStatus(energy, PointStatus::IoError)) << "a cut answer gives no value";
    EXPECT_DOUBLE_EQ(running.Value(energy), 2.0);
    meter.On(Hex(kCurrentTime), ScriptedPty::Frame{});
    EXPECT_TRUE(running.WaitForValue(online, 0));
    EXPECT_TRUE(running.WaitForStatus(u1, PointStatus::IoError));
    meter.On(Hex(kCurrentTime), Hex(kCurrentTimeAnswer));
    EXPECT_TRUE(running.WaitForGood(u1));
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

TEST_F(Mercuryio, AReloadKeepsThePortAndTakesAChangedPassword) {
    DeviceRecord& port = config.AddChain({{kSerialPort, meter.Path(), kQuickLine}});
    DeviceRecord& mercury = config.AddDevice(port, {kMeterHw, 1, "Password=111111\nOfflineFilter=1"});
    const PointRecord& u1 = Point(config.AddDevice(mercury, {kMonitor, 0}), 19);
    TestNode& running = Start();
    // The meter answers nothing to another password.
    ASSERT_TRUE(WaitUntil([&] { return meter.Received().size() >= 2 * Hex(kOpen).size(); })) << running.Journal();
    EXPECT_FALSE(running.IsGood(u1));
    running.ClearJournal();

    mercury.options = "Password=582936\nOfflineFilter=1";
    running.Reload(config);
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Line %s already opened", meter.Path())));
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Device 001 on line %s is created", meter.Path())));
    EXPECT_TRUE(running.WaitForGood(u1));
    EXPECT_THAT(running.Journal(), testing::Not(testing::HasSubstr("582936")));
}

}  // namespace
}  // namespace velmora
