// isomonitorio on a running node, listening to a scripted monitor on a pty whose messages are written out.
#include <gmock/gmock.h>

#include "tests/support/hex_bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using enum TBasicType;

constexpr int kIsomonitorIo = 88;
constexpr int kSerialPort = 2;
constexpr int kMonitor = 3300;
constexpr int kValue = 1;
constexpr int kThreshold2 = 3;
constexpr int kMeasurement = 8;

// 85 kOhm, thresholds 60 and 30, K1 on, alarm 2 on, DC+. The points' range is 0 to 100.
constexpr std::string_view kMessage = "02 0F 38 35 0F 36 30 0F 33 30 0F 31 0F 32 0F 31 0F 03 0A 0D";
// 75 kOhm, the rest as before.
constexpr std::string_view kLower = "02 0F 37 35 0F 36 30 0F 33 30 0F 31 0F 32 0F 31 0F 03 0A 0D";

class Isomonitorio : public testing::Test {
protected:
    Isomonitorio() { config.AddTask(kIsomonitorIo, TaskGroup::Input); }

    DeviceRecord& Monitor(std::string_view options = "InactivityTime=400") {
        return config.AddDevice(config.AddChain({{kSerialPort, monitor.Path()}}), {kMonitor, 0, options});
    }

    PointRecord& Parameter(DeviceRecord& monitorRow, int number, std::string_view name) {
        return config.AddInput(name, Dint, config.AddDevice(monitorRow, {kMonitor + number, number}));
    }

    TestNode& Start(std::string_view arguments = "-g 7") {
        return node.emplace(config, TestNodeOptions{.taskArguments = {{kIsomonitorIo, std::string{arguments}}},
                                                    .environment = {"VELMORA_RETRY_MS=10"}});
    }

    // Once the port is open, and again every so often until the point shows it.
    bool SendUntil(std::string_view message, const PointRecord& point, double value) {
        constexpr int kPollsBetweenMessages = 50;
        int polls = 0;
        portOpened = portOpened || node->WaitForJournal(monitor.Path() + ": Port opened");
        return portOpened && WaitUntil([&] {
                   if (polls++ % kPollsBetweenMessages == 0) monitor.Send(Hex(message));
                   return node->Value(point) == value && node->IsGood(point);
               });
    }

    ScriptedPty monitor;
    bool portOpened = false;
    NodeConfig config;
    std::optional<TestNode> node;
};

TEST_F(Isomonitorio, EveryReadingReachesItsPointAndNothingIsWritten) {
    DeviceRecord& monitorRow = Monitor();
    const PointRecord& value = Parameter(monitorRow, kValue, "Value");
    const PointRecord& threshold2 = Parameter(monitorRow, kThreshold2, "Threshold2");
    const PointRecord& kind = Parameter(monitorRow, kMeasurement, "Kind");
    const PointRecord& online = config.AddDiagnostic("Online", monitorRow);
    TestNode& running = Start();

    ASSERT_TRUE(SendUntil(kMessage, value, 85)) << running.Journal();
    EXPECT_TRUE(running.WaitForValue(threshold2, 30));
    EXPECT_TRUE(running.WaitForValue(kind, '1'));
    EXPECT_TRUE(running.WaitForValue(online, 1));
    EXPECT_TRUE(running.WaitForJournal(monitor.Path() + ": ISOMONITOR data is valid"));
    EXPECT_TRUE(SendUntil(kLower, value, 75));

    running.Signal(kIsomonitorIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("    Current value 75 kOm"));
    EXPECT_TRUE(running.WaitForJournal("    Alarm2        on"));
    EXPECT_TRUE(running.WaitForJournal("    Measurement   0x31"));
    EXPECT_TRUE(running.WaitForJournal("paramNo 3 (threshold2), value 30"));
    EXPECT_TRUE(running.WaitForJournal("Points 4: input 3, disgnostic 1"));
    EXPECT_TRUE(monitor.Received().empty());
}

TEST_F(Isomonitorio, ASilentMonitorMarksItsPointsAndRecovers) {
    DeviceRecord& monitorRow = Monitor();
    const PointRecord& value = Parameter(monitorRow, kValue, "Value");
    const PointRecord& online = config.AddDiagnostic("Online", monitorRow);
    TestNode& running = Start();
    ASSERT_TRUE(SendUntil(kMessage, value, 85)) << running.Journal();

    ASSERT_TRUE(running.WaitForStatus(value, PointStatus::IoError));
    EXPECT_EQ(running.Value(value), 85) << "never another value";
    EXPECT_TRUE(running.WaitForValue(online, 0));
    EXPECT_TRUE(running.WaitForJournal(monitor.Path() + ": ISOMONITOR data is invalid"));

    EXPECT_TRUE(SendUntil(kMessage, value, 85));
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

TEST_F(Isomonitorio, AReloadKeepsTheLineOpen) {
    DeviceRecord& monitorRow = Monitor();
    const PointRecord& value = Parameter(monitorRow, kValue, "Value");
    TestNode& running = Start();
    ASSERT_TRUE(SendUntil(kMessage, value, 85)) << running.Journal();
    running.ClearJournal();

    monitorRow.options = "InactivityTime=600";
    running.Reload(config);
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Line %s already opened", monitor.Path())));
    EXPECT_THAT(running.Journal(), testing::Not(HasSubstr("is closed")));
    EXPECT_TRUE(SendUntil(kLower, value, 75));
}

TEST_F(Isomonitorio, ItsJournalNamesNoEntry) {
    Monitor();
    TestNode& running = Start("-g 12");
    ASSERT_TRUE(running.WaitForJournal("Recv WORK event 1 times\n")) << running.Journal();
    running.Signal(kIsomonitorIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("Recv LOG_CFG event 1 times ("));
    EXPECT_TRUE(running.WaitForJournal("***  End of isomonitorio configuration  ***\n"));
    EXPECT_EQ(running.Stop(), 0);
    EXPECT_THAT(running.Journal(), HasSubstr("isomonitorio: Terminating by STOP event\n"));
}

TEST_F(Isomonitorio, ADisabledMonitorIsStillServedAndABadParameterIsRefused) {
    DeviceRecord& monitorRow = Monitor();
    monitorRow.flags = DeviceFlags::IoDisabled;
    const PointRecord& value = Parameter(monitorRow, kValue, "Value");
    const PointRecord& unknown = config.AddInput("Unknown", Dint, config.AddDevice(monitorRow, {kMonitor + 1, 9}));
    TestNode& running = Start();
    EXPECT_TRUE(SendUntil(kMessage, value, 85)) << running.Journal();
    EXPECT_TRUE(running.WaitForStatus(unknown, PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), HasSubstr("9 - invalid parameter number"));
}

}  // namespace
}  // namespace velmora
