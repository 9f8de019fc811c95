// superflo2eio on a running node against a scripted SuperFlo IIE RU5 on a pty.
#include <gmock/gmock.h>

#include "core/time/date_time.h"
#include "drivers/devices/superflo2e/tests/superflo2e_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace superflo2e_frames;
using enum TBasicType;

constexpr int kSuperflo2eIo = 47;
constexpr int kSerialPort = 2;
constexpr int kRu3 = 32;
constexpr int kRu5 = 53;
constexpr int kRun = 155;
constexpr int kFunction = 171;
constexpr int kParameter = 1001;
constexpr std::string_view kQuickLine = "FirstByteTimeout=150\nLastByteTimeout=20\nRetryCount=1\nScanDelay=10";

class Superflo2eio : public testing::Test {
protected:
    Superflo2eio() {
        config.AddTask(kSuperflo2eIo, TaskGroup::Input);
        computer.On(Hex(kIdentity), Hex(kIdentityReply));
        computer.On(Hex(kStatic2), Hex(kStatic2Ru5Reply));
        computer.On(Hex(kCalculated2), Hex(kCalculated1Ru5Reply));
    }

    DeviceRecord& Computer(int model = kRu5) {
        port = &config.AddChain({{kSerialPort, computer.Path(), kQuickLine}});
        return config.AddDevice(*port, {model, 5, "OfflineFilter=1\nTZ=UTC0"});
    }

    // A run value, or an identification value for run 0.
    const PointRecord& Value(DeviceRecord& row, int run, int function, int number) {
        DeviceRecord& under = run == 0 ? row : config.AddDevice(row, {kRun, run});
        DeviceRecord& parameter =
            config.AddDevice(config.AddDevice(under, {kFunction, function}), {kParameter, number});
        PointRecord& point = config.AddInput(StrPrintf("P%d", parameter.deviceNo), Lreal, parameter);
        point.euMax = 1e10;
        return point;
    }

    TestNode& Start() {
        return node.emplace(config, TestNodeOptions{.taskArguments = {{kSuperflo2eIo, "-g 7"}},
                                                    .environment = {"VELMORA_RETRY_MS=10"}});
    }

    ScriptedPty computer;
    NodeConfig config;
    DeviceRecord* port = nullptr;
    std::optional<TestNode> node;
};

TEST_F(Superflo2eio, TheModelsTablesReadTheConfiguredRecords) {
    DeviceRecord& sf = Computer();
    const PointRecord& density = Value(sf, 2, 2, 1);
    const PointRecord& scaling = Value(sf, 2, 2, 9);
    const PointRecord& noValue = Value(sf, 2, 2, 11);
    const PointRecord& today = Value(sf, 2, 4, 5);
    const PointRecord& zc = Value(sf, 2, 4, 13);
    const PointRecord& clock = Value(sf, 0, 1, 5);
    const PointRecord& runs = Value(sf, 0, 1, 1);
    const PointRecord& online = config.AddDiagnostic("Online", sf);
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForGood(density)) << running.Journal();
    EXPECT_FLOAT_EQ(running.Value(density), 0.68F);
    EXPECT_DOUBLE_EQ(running.Value(scaling), 3);
    EXPECT_TRUE(running.WaitForGood(today));
    EXPECT_DOUBLE_EQ(running.Value(today), 123456789);
    EXPECT_FLOAT_EQ(running.Value(zc), 0.998F);
    EXPECT_TRUE(running.WaitForGood(clock));
    EXPECT_NEAR(running.Value(clock),
                DtEncodeDateTime({.year = 2026, .month = 12, .day = 28, .hour = 14, .minute = 30, .second = 15}), 1e-8);
    EXPECT_DOUBLE_EQ(running.Value(runs), 3);
    EXPECT_TRUE(running.WaitForStatus(noValue, PointStatus::IoError)) << "an RU5 has no DP switching level";
    EXPECT_TRUE(running.WaitForValue(online, 1));

    ASSERT_TRUE(WaitUntil([&] { return computer.TimesReceived(Hex(kCalculated2)) >= 2; }));
    const std::string pass = StrPrintf("%s %s %s", kIdentity, kStatic2, kCalculated2);
    EXPECT_THAT(HexText(computer.Received()), testing::StartsWith(pass + " " + pass));

    running.Signal(kSuperflo2eIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("  Device 005: type RU5, runs 0x00000002, data 0x00000007, state ONLINE"));
    EXPECT_TRUE(running.WaitForJournal("      Gas Density            0.680000\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("      Run 2 Name          Run two\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("      CRC16               0xFFFF9522\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal(", device 005, run 2, func 4, param 5, value 1.23457e+08"));
}

TEST_F(Superflo2eio, ASilentOrRefusingComputerMarksItsPointsAndRecovers) {
    DeviceRecord& sf = Computer();
    const PointRecord& density = Value(sf, 2, 2, 1);
    const PointRecord& online = config.AddDiagnostic("Online", sf);
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForGood(density)) << running.Journal();

    computer.On(Hex(kStatic2), Hex(kStatic2Refused));
    EXPECT_TRUE(running.WaitForStatus(density, PointStatus::IoError));
    EXPECT_TRUE(running.WaitForValue(online, 1));
    computer.On(Hex(kIdentity), ScriptedPty::Frame{});
    EXPECT_TRUE(running.WaitForValue(online, 0));
    computer.On(Hex(kIdentity), Hex(kIdentityReply));
    computer.On(Hex(kStatic2), Hex(kStatic2Ru5Reply));
    EXPECT_TRUE(running.WaitForGood(density));
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

TEST_F(Superflo2eio, FaultyRowsAreRefusedAndAnRu3ReadsItsOwnTable) {
    DeviceRecord& sf = Computer(kRu3);
    const PointRecord& address0 = [&]() -> const PointRecord& {
        DeviceRecord& other = config.AddDevice(*port, {kRu3, 0});
        return config.AddDiagnostic("Zero", other);
    }();
    const PointRecord& run4 = Value(sf, 4, 2, 1);
    const PointRecord& function3 = Value(sf, 1, 3, 1);
    const PointRecord& param13 = Value(sf, 1, 2, 13);
    const PointRecord& tap = Value(sf, 2, 2, 12);
    // Read after the tap in each turn: once it is good, that turn's tap saw the answer too.
    const PointRecord& density = Value(sf, 2, 2, 1);
    TestNode& running = Start();
    EXPECT_TRUE(running.WaitForStatus(address0, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(run4, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(function3, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(param13, PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), testing::HasSubstr("3 - invalid func number"));
    // The RU5's answer given to an RU3: its first 57 bytes hold, but byte 61, the tap location, never came.
    ASSERT_TRUE(running.WaitForGood(density)) << running.Journal();
    EXPECT_FLOAT_EQ(running.Value(density), 0.68F);
    EXPECT_TRUE(running.Status(tap).Has(PointStatus::IoError)) << running.Journal();

    // The RU3's own answer of 70 bytes: DP switching level 2.5, tap location 2.
    computer.On(Hex(kStatic2),
                Hex("55 05 4A 02 02 52 75 6E 20 74 77 6F 00 00 00 00 00 00 00 00 00 7B 14 2E 3F 00 00 A0 3F 00 "
                    "00 00 3F 9A 99 CA 42 CD CC CC 3D CD CC 4C 3E 00 00 C0 3F 00 00 16 42 03 01 0C 1C 1A 0E 1E "
                    "0F 00 00 20 40 02 0C 1C 1A 0E 1E 0F F8 C0"));
    EXPECT_TRUE(running.WaitForGood(tap)) << running.Journal();
    EXPECT_DOUBLE_EQ(running.Value(tap), 2);
}

// A record whose access type is none reads no value; like the computer itself, it shows whether the computer answers.
TEST_F(Superflo2eio, ARecordWithoutAccessShowsOnlyTheComputersState) {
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
