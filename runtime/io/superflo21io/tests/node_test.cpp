// superflo21io on a running node against a scripted SuperFlo 21B on a pty.
#include <gmock/gmock.h>

#include "core/time/date_time.h"
#include "drivers/devices/superflo21/tests/superflo21_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace superflo21_frames;
using enum TBasicType;

constexpr int kSuperflo21Io = 64;
constexpr int kSerialPort = 2;
constexpr int kFlowComputer = 52;
constexpr int kRun = 155;
constexpr int kFunction = 171;
constexpr int kParameter = 1001;
constexpr std::string_view kQuickLine = "FirstByteTimeout=150\nLastByteTimeout=20\nRetryCount=1\nScanDelay=10";

class Superflo21io : public testing::Test {
protected:
    Superflo21io() {
        config.AddTask(kSuperflo21Io, TaskGroup::Input);
        computer.On(Hex(kSystemTime), Hex(kSystemTimeReply));
        computer.On(Hex(kFlowData2), Hex(kFlowData2Reply));
        computer.On(Hex(kPrevHour2), Hex(kPrevHour2Reply));
    }

    DeviceRecord& Computer() {
        port = &config.AddChain({{kSerialPort, computer.Path(), kQuickLine}});
        return config.AddDevice(*port, {kFlowComputer, 5, "OfflineFilter=1"});
    }

    // A value of `function` for `run`, or of the system time for run 0.
    const PointRecord& Value(DeviceRecord& row, int run, int function, int number, TBasicType type = Lreal) {
        DeviceRecord& under = run == 0 ? row : config.AddDevice(row, {kRun, run});
        DeviceRecord& parameter =
            config.AddDevice(config.AddDevice(under, {kFunction, function}), {kParameter, number});
        PointRecord& point = config.AddInput(StrPrintf("P%d", parameter.deviceNo), type, parameter);
        point.euMax = 1e6;
        return point;
    }

    TestNode& Start() {
        return node.emplace(config, TestNodeOptions{.taskArguments = {{kSuperflo21Io, "-g 7"}},
                                                    .environment = {"VELMORA_RETRY_MS=10"}});
    }

    ScriptedPty computer;
    NodeConfig config;
    DeviceRecord* port = nullptr;
    std::optional<TestNode> node;
};

TEST_F(Superflo21io, ConfiguredRecordsReachTheirPointsAndNothingElseIsAsked) {
    DeviceRecord& sf = Computer();
    const PointRecord& diffPress = Value(sf, 2, 2, 13);
    const PointRecord& hourVolume = Value(sf, 2, 6, 8);
    const PointRecord& clock = Value(sf, 0, 1, 1);
    const PointRecord& zone = Value(sf, 0, 1, 2);
    const PointRecord& none = Value(sf, 0, 1, 7);
    const PointRecord& online = config.AddDiagnostic("Online", sf);
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForGood(diffPress)) << running.Journal();
    EXPECT_DOUBLE_EQ(running.Value(diffPress), 12.5);
    EXPECT_TRUE(running.WaitForGood(hourVolume));
    EXPECT_DOUBLE_EQ(running.Value(hourVolume), 1000.5);
    EXPECT_TRUE(running.WaitForGood(clock));
    EXPECT_NEAR(running.Value(clock), DtUnixTimeToDateTime(1700000000), 1e-8);
    EXPECT_DOUBLE_EQ(running.Value(zone), 10800);
    EXPECT_TRUE(running.WaitForStatus(none, PointStatus::IoError));
    EXPECT_TRUE(running.WaitForValue(online, 1));

    ASSERT_TRUE(WaitUntil([&] { return computer.TimesReceived(Hex(kPrevHour2)) >= 2; }));
    const std::string pass = StrPrintf("%s %s %s", kSystemTime, kFlowData2, kPrevHour2);
    EXPECT_THAT(HexText(computer.Received()), testing::StartsWith(pass + " " + pass));

    running.Signal(kSuperflo21Io, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("  Device 005: runs 0x00000002, data 0x00000023, state ONLINE"));
    EXPECT_TRUE(running.WaitForJournal("    Run 2 Flow Data: quality 1"));
    EXPECT_TRUE(running.WaitForJournal("      DiffPress      12.500000\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("      Checkcode      "));
    EXPECT_TRUE(running.WaitForJournal(", device 005, run 2, func 2, param 13, value 12.5"));
}

TEST_F(Superflo21io, ASilentComputerMarksItsPointsAndRecovers) {
    DeviceRecord& sf = Computer();
    const PointRecord& diffPress = Value(sf, 2, 2, 7);
    const PointRecord& online = config.AddDiagnostic("Online", sf);
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForGood(diffPress)) << running.Journal();

    computer.On(Hex(kFlowData2), Hex(kFlowData2Short));
    EXPECT_TRUE(running.WaitForStatus(diffPress, PointStatus::IoError)) << "a short record is not taken";
    EXPECT_DOUBLE_EQ(running.Value(diffPress), 12.5);
    EXPECT_TRUE(running.WaitForValue(online, 1));

    computer.On(Hex(kSystemTime), ScriptedPty::Frame{});
    EXPECT_TRUE(running.WaitForValue(online, 0));
    EXPECT_TRUE(running.WaitForJournal("Device 005 data is invalid"));
    computer.On(Hex(kSystemTime), Hex(kSystemTimeReply));
    computer.On(Hex(kFlowData2), Hex(kFlowData2Reply));
    EXPECT_TRUE(running.WaitForGood(diffPress));
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

TEST_F(Superflo21io, FaultyRowsAreRefusedWithTheirReasonAndAReloadKeepsThePort) {
    DeviceRecord& sf = Computer();
    const PointRecord& noRun = Value(sf, 0, 2, 1);
    const PointRecord& run5 = Value(sf, 5, 2, 1);
    const PointRecord& param14 = Value(sf, 1, 3, 14);
    const PointRecord& diffPress = Value(sf, 2, 2, 7);
    TestNode& running = Start();
    EXPECT_TRUE(running.WaitForStatus(noRun, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(run5, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(param14, PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), testing::HasSubstr("0 - invalid run number"));
    EXPECT_THAT(running.Journal(), testing::HasSubstr("14 - invalid param number"));
    ASSERT_TRUE(running.WaitForGood(diffPress));

    running.ClearJournal();
    port->options = std::string{kQuickLine} + "\nBaudRate=19200";
    running.Reload(config);
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Line %s already opened", computer.Path())));
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Device 005 on line %s already exists", computer.Path())));
    EXPECT_TRUE(running.WaitForGood(diffPress));
    EXPECT_THAT(running.Journal(), testing::Not(testing::HasSubstr("is closed")));
}

// A record whose access type is none reads no value; like the computer itself, it shows whether the computer answers.
TEST_F(Superflo21io, ARecordWithoutAccessShowsOnlyTheComputersState) {
    DeviceRecord& sf = Computer();
    DeviceRecord& record = config.Get<DeviceRecord>(Value(sf, 2, 2, 7).deviceNo);
    record.ioType = IoType::None;
    const PointRecord& online = config.AddDiagnostic("Online", record);
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForJournal("SHM update: input points 0, diagnostic 1, lines 1, devices 1"))
        << running.Journal();
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

}  // namespace
}  // namespace velmora
