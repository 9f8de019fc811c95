// dimetixio on a running node, against a scripted sensor on a pty whose frames are written out.
#include <gmock/gmock.h>

#include "core/text/printf.h"
#include "platform/os/bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using enum TBasicType;

constexpr int kDimetixIo = 62;
constexpr int kDimetixOut = 63;
constexpr int kSerialPort = 2;
constexpr int kSensor = 2201;
constexpr int kParameter = 1001;
constexpr std::string_view kQuickLine = "FirstByteTimeout=150\nLastByteTimeout=20\nRetryCount=1\nScanDelay=10";

class Dimetixio : public testing::Test {
protected:
    Dimetixio() {
        config.AddTask(kDimetixIo, TaskGroup::Input);
        config.AddTask(kDimetixOut, TaskGroup::Output);
        sensor.On("s0q\r\n", "g0q+00000425\r\n");
        sensor.On("s0f+0\r\n", "g0f\r\n");
        sensor.On("s0c\r\n", "g0c\r\n");
    }

    DeviceRecord& Sensor(int address = 0, std::string_view options = "OfflineFilter=0") {
        return config.AddDevice(config.AddChain({{kSerialPort, sensor.Path(), kQuickLine}}),
                                {kSensor, address, options});
    }

    TestNode& Start(const std::string& arguments = "-g 7") {
        return node.emplace(config,
                            TestNodeOptions{.taskArguments = {{kDimetixIo, arguments}, {kDimetixOut, arguments}},
                                            .environment = {"VELMORA_RETRY_MS=10"}});
    }

    std::size_t Times(std::string_view frame) const { return sensor.TimesReceived(AsBytes(frame)); }

    ScriptedPty sensor;
    NodeConfig config;
    std::optional<TestNode> node;
};

TEST_F(Dimetixio, TheDistanceAndTheModeReachTheirPointsAndOnlyAddedSensorsAreAsked) {
    DeviceRecord& sensorRow = Sensor();
    const PointRecord& distance = config.AddInput("Distance", Lreal, config.AddDevice(sensorRow, {kParameter, 2}));
    const PointRecord& mode = config.AddInput("Mode", Dint, config.AddDevice(sensorRow, {kParameter, 1}));
    const PointRecord& error = config.AddInput("Error", Dint, config.AddDevice(sensorRow, {kParameter, 3}));
    const PointRecord& online = config.AddDiagnostic("Online", sensorRow);
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForGood(distance)) << running.Journal();
    EXPECT_DOUBLE_EQ(running.Value(distance), 42.5);
    EXPECT_TRUE(running.WaitForValue(mode, 1));
    EXPECT_TRUE(running.WaitForGood(error));
    EXPECT_TRUE(running.WaitForValue(online, 1));
    EXPECT_THAT(std::string{AsText(sensor.Received())}, testing::Not(HasSubstr("s1q")));

    running.Signal(kDimetixIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("      Distance      42.5\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("  Device 0: state ONLINE"));
    EXPECT_TRUE(running.WaitForJournal(", device 0, param 2, value 42.5"));
}

TEST_F(Dimetixio, ASilentSensorMarksItsValuesAndRecovers) {
    DeviceRecord& sensorRow = Sensor();
    const PointRecord& distance = config.AddInput("Distance", Lreal, config.AddDevice(sensorRow, {kParameter, 2}));
    const PointRecord& online = config.AddDiagnostic("Online", sensorRow);
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForGood(distance)) << running.Journal();

    sensor.On("s0q\r\n", "");
    ASSERT_TRUE(running.WaitForStatus(distance, PointStatus::IoError));
    EXPECT_DOUBLE_EQ(running.Value(distance), 42.5) << "never another value";
    EXPECT_TRUE(running.WaitForValue(online, 0));

    sensor.On("s0q\r\n", "g0@E255\r\n");
    EXPECT_TRUE(running.WaitForValue(online, 1)) << "an error answer is an answer";
    EXPECT_TRUE(running.WaitForStatus(distance, PointStatus::IoError));
    sensor.On("s0q\r\n", "g0q+00000425\r\n");
    EXPECT_TRUE(running.WaitForGood(distance));
}

TEST_F(Dimetixio, TrackingFollowsItsOutputAndIsSentAgainAfterAReload) {
    DeviceRecord& sensorRow = Sensor(0, "OfflineFilter=0\nForceWrite=1");
    const PointRecord& tracking = config.AddOutput("Tracking", Dint, config.AddDevice(sensorRow, {kParameter, 4}));
    const PointRecord& online = config.AddDiagnostic("Online", sensorRow);
    TestNode& running = Start();
    ASSERT_TRUE(WaitUntil([&] { return Times("s0c\r\n") == 1; })) << running.Journal();
    EXPECT_TRUE(running.WaitForValue(online, 1));

    running.Write(tracking, 1);
    ASSERT_TRUE(WaitUntil([&] { return Times("s0f+0\r\n") == 1; }));
    running.WaitCycles(5);
    EXPECT_EQ(Times("s0f+0\r\n"), 1U) << "an unchanged output is not sent again";
    EXPECT_TRUE(running.IsGood(tracking));

    sensorRow.options = "OfflineFilter=1\nForceWrite=1";
    running.ClearJournal();
    running.Reload(config);
    EXPECT_TRUE(WaitUntil([&] { return Times("s0f+0\r\n") == 2; })) << "forced out on the first valid cycle";
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Line %s already opened", sensor.Path())));
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("%s: Device 0 data is valid", sensor.Path())))
        << "a kept sensor is valid again from its next good poll";

    running.Write(tracking, 0);
    EXPECT_TRUE(WaitUntil([&] { return Times("s0c\r\n") == 2; }));
}

TEST_F(Dimetixio, AFailedCommandMarksItsPointAndABadAddressIsRefused) {
    DeviceRecord& sensorRow = Sensor();
    const PointRecord& clear = config.AddOutput("Clear", Dint, config.AddDevice(sensorRow, {kParameter, 5}));
    DeviceRecord& far = config.AddDevice(config.AddChain({{kSerialPort, sensor.Path(), kQuickLine}}), {kSensor, 10});
    const PointRecord& lost = config.AddInput("Lost", Lreal, config.AddDevice(far, {kParameter, 2}));
    sensor.On("s0c\r\n", "g0@E203\r\n");
    TestNode& running = Start();
    ASSERT_TRUE(WaitUntil([&] { return Times("s0c\r\n") >= 1; })) << running.Journal();
    EXPECT_TRUE(running.WaitForStatus(clear, PointStatus::IoError));
    EXPECT_TRUE(running.WaitForStatus(lost, PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), HasSubstr("10 - invalid device address"));
}

TEST_F(Dimetixio, APointOnTheSensorItselfLinksByTheSensorsAccessType) {
    const PointRecord& whole = config.AddInput("Whole", Dint, Sensor());
    const PointRecord& command = config.AddOutput("Command", Dint, Sensor(1));
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForJournal("SHM update: input points 1, output 1, diagnostic 0, lines 1, devices 2"))
        << running.Journal();
    EXPECT_TRUE(running.WaitForStatus(whole, PointStatus::IoError)) << "no parameter gives no value";
    EXPECT_TRUE(running.WaitForStatus(command, PointStatus::IoError)) << "nor a command";
    running.Signal(kDimetixIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal(
        StrPrintf("  Point %d: output, line %s, device 1, param 0", command.pointNo, sensor.Path())));
}

TEST_F(Dimetixio, ItsUsageNamesTheInputEntryAndItsTracesNoEntry) {
    const std::string usage = RunProgram({"dimetixio", "-?"}).errors;
    EXPECT_THAT(usage, HasSubstr("\nUsage: dimetixio -A number [-d] [-g level] [-i number]\n"));
    EXPECT_THAT(usage, HasSubstr("  -o number  Set output task ID. Default 63.\n"));

    Sensor();
    TestNode& running = Start("-g 12");
    EXPECT_TRUE(running.WaitForJournal("dimetixio: Recv WORK event 1 times\n")) << running.Journal();
}

}  // namespace
}  // namespace velmora
