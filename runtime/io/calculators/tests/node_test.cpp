// heatcalcio and gascalcio on a running node, each against a scripted calculator on a pty.
#include <gmock/gmock.h>

#include "drivers/devices/gascalc/tests/spg_frames.h"
#include "drivers/devices/heatcalc/tests/spt_frames.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using enum TBasicType;

constexpr int kHeatcalcIo = 27;
constexpr int kGascalcIo = 53;
constexpr int kSerialPort = 2;
constexpr int kParameter = 1001;
constexpr std::string_view kQuickLine = "FirstByteTimeout=150\nLastByteTimeout=20\nRetryCount=1\nScanDelay=10";

class Calculators : public testing::Test {
protected:
    void Script(std::initializer_list<std::pair<std::string_view, std::string_view>> exchanges) {
        for (const auto& [request, answer] : exchanges) calculator.On(Hex(request), Hex(answer));
    }

    DeviceRecord& Port() { return config.AddChain({{kSerialPort, calculator.Path(), kQuickLine}}); }

    TestNode& Start() {
        return node.emplace(config, TestNodeOptions{.taskArguments = {{kHeatcalcIo, "-g 7"}, {kGascalcIo, "-g 7"}},
                                                    .environment = {"VELMORA_RETRY_MS=10"}});
    }

    ScriptedPty calculator;
    NodeConfig config;
    std::optional<TestNode> node;
};

class Heatcalcio : public Calculators {
protected:
    static constexpr int kModel2 = 68;
    static constexpr int kPipeGroup = 159;
    static constexpr int kCommonGroup = 161;
    static constexpr int kMainsGroup = 158;
    static constexpr int kSchema = 1;
    static constexpr int kPressure = 1;  // PCur
    static constexpr int kDeviceId = 1;

    Heatcalcio() {
        using namespace spt_frames;
        config.AddTask(kHeatcalcIo, TaskGroup::Input);
        Script({{kGateValue, kGateValueAnswer},
                {kGateType, kGateTypeAnswer},
                {kSpecification, kSpecificationAnswer},
                {kDeviceType, kDeviceTypeAnswer},
                {kPressure1, kPressure1Answer},
                {kSchema1, kSchema1Answer}});
    }

    DeviceRecord& Meter(int hwType = kModel2) { return config.AddDevice(Port(), {hwType, 5}); }
};

TEST_F(Heatcalcio, ConfiguredParametersReachTheirPointsAndNothingElseIsAsked) {
    using namespace spt_frames;
    DeviceRecord& meter = Meter();
    const PointRecord& pressure = config.AddInput(
        "Pressure", Lreal, config.AddDevice(config.AddDevice(meter, {kPipeGroup, 1}), {kParameter, kPressure}));
    const PointRecord& identity = config.AddInput(
        "Identity", Lreal, config.AddDevice(config.AddDevice(meter, {kCommonGroup}), {kParameter, kDeviceId}));
    const PointRecord& schema = config.AddInput(
        "Schema", Dint, config.AddDevice(config.AddDevice(meter, {kMainsGroup, 1}), {kParameter, kSchema}));
    const PointRecord& online = config.AddDiagnostic("Online", meter);
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForGood(pressure)) << running.Journal();
    EXPECT_DOUBLE_EQ(running.Value(pressure), 1.25);
    EXPECT_TRUE(running.WaitForGood(identity));
    EXPECT_TRUE(running.WaitForGood(schema));
    EXPECT_EQ(running.Value(schema), 3);
    EXPECT_TRUE(running.WaitForValue(online, 1));
    ASSERT_TRUE(WaitUntil([&] { return calculator.TimesReceived(Hex(kPressure1)) >= 2; }));
    const std::string pass =
        StrPrintf("%s %s %s %s %s %s", kGateValue, kGateType, kSpecification, kDeviceType, kSchema1, kPressure1);
    EXPECT_THAT(HexText(calculator.Received()), testing::StartsWith(pass + " " + std::string{kGateValue}));

    running.Signal(kHeatcalcIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("      PCur            154t01     1.250000\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("  Device 005: SPNet gate 1, pipes 0x0001, magistrals 0x0001, state ONLINE"));
}

TEST_F(Heatcalcio, ASilentCalculatorMarksItsPointsAndRecovers) {
    using namespace spt_frames;
    DeviceRecord& meter = Meter();
    const PointRecord& pressure = config.AddInput(
        "Pressure", Lreal, config.AddDevice(config.AddDevice(meter, {kPipeGroup, 1}), {kParameter, kPressure}));
    const PointRecord& online = config.AddDiagnostic("Online", meter);
    config.AddDevice(config.AddDevice(meter, {kCommonGroup}), {kParameter, kDeviceId});
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForGood(pressure)) << running.Journal();

    calculator.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
    ASSERT_TRUE(running.WaitForStatus(pressure, PointStatus::IoError));
    EXPECT_DOUBLE_EQ(running.Value(pressure), 1.25) << "never another value";
    EXPECT_TRUE(running.WaitForValue(online, 0));

    calculator.SetResponder({});
    EXPECT_TRUE(running.WaitForGood(pressure));
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

TEST_F(Heatcalcio, AReloadKeepsThePortAndMakesAChangedModelAnew) {
    DeviceRecord& meter = Meter();
    const PointRecord& pressure = config.AddInput(
        "Pressure", Lreal, config.AddDevice(config.AddDevice(meter, {kPipeGroup, 1}), {kParameter, kPressure}));
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForGood(pressure)) << running.Journal();
    running.ClearJournal();

    meter.hwType = kModel2 - 1;
    running.Reload(config);
    const std::string line = calculator.Path();
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Line %s already opened", line)));
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Device 005 on line %s is created", line))) << running.Journal();
    EXPECT_THAT(running.Journal(), testing::Not(HasSubstr("is closed")));
    EXPECT_TRUE(running.WaitForGood(pressure));
}

TEST_F(Heatcalcio, FaultyRowsAreRefusedWithTheirReason) {
    DeviceRecord& meter = config.AddDevice(Port(), {kModel2, 30});
    const PointRecord& far = config.AddInput(
        "Far", Lreal, config.AddDevice(config.AddDevice(meter, {kPipeGroup, 1}), {kParameter, kPressure}));
    DeviceRecord& good = config.AddDevice(Port(), {kModel2, 5});
    const PointRecord& mains =
        config.AddInput("Mains", Lreal, config.AddDevice(config.AddDevice(good, {158, 7}), {kParameter, 1}));
    const PointRecord& pipe =
        config.AddInput("Pipe", Lreal, config.AddDevice(config.AddDevice(good, {kPipeGroup, 1}), {kParameter, 32}));
    TestNode& running = Start();
    EXPECT_TRUE(running.WaitForStatus(far, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(mains, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(pipe, PointStatus::ConfigError));
    EXPECT_THAT(running.Journal(), HasSubstr("30 - invalid device address"));
    EXPECT_THAT(running.Journal(), HasSubstr("7 - invalid magistral number"));
    EXPECT_THAT(running.Journal(), HasSubstr("32 - invalid param number"));
}

class Gascalcio : public Calculators {
protected:
    static constexpr int kMeter = 2000;
    static constexpr int kInterface = 2080;
    static constexpr int kPipeGroup = 2002;
    static constexpr int kDiffPress = 2;
    static constexpr int kMethane = 31;
    static constexpr int kPentane = 35;

    Gascalcio() {
        using namespace spg_frames;
        config.AddTask(kGascalcIo, TaskGroup::Input);
        Script({{kGateValue, kGateValueAnswer},
                {kGateType, kGateTypeAnswer},
                {kSpecification3, kSpecification3Answer},
                {kSpecification4, kSpecification4Answer},
                {kDeviceType, kDeviceTypeAnswer},
                {kDiffPress1, kDiffPress1Answer},
                {kComposition1, kComposition1Answer},
                {kContractHour, kContractHourAnswer}});
    }
};

TEST_F(Gascalcio, ACalculatorBehindAnInterfaceGivesItsPipeAndComposition) {
    using namespace spg_frames;
    DeviceRecord& local = config.AddDevice(Port(), {kMeter, 1});
    DeviceRecord& remote = config.AddDevice(config.AddDevice(local, {kInterface, 2}), {kMeter, 3});
    DeviceRecord& pipe = config.AddDevice(remote, {kPipeGroup, 1});
    const PointRecord& diffPress = config.AddInput("DiffPress", Real, config.AddDevice(pipe, {kParameter, kDiffPress}));
    const PointRecord& methane = config.AddInput("Methane", Real, config.AddDevice(pipe, {kParameter, kMethane}));
    const PointRecord& pentane = config.AddInput("Pentane", Real, config.AddDevice(pipe, {kParameter, kPentane}));
    const PointRecord& contractHour =
        config.AddInput("ContractHour", Dint, config.AddDevice(config.AddDevice(remote, {2001}), {kParameter, 3}));
    const PointRecord& online = config.AddDiagnostic("Online", remote);
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForGood(diffPress)) << running.Journal();
    EXPECT_DOUBLE_EQ(running.Value(diffPress), 2.5);
    EXPECT_TRUE(running.WaitForGood(methane));
    EXPECT_DOUBLE_EQ(running.Value(methane), 90.5);
    EXPECT_TRUE(running.WaitForValue(pentane, 94.5));
    EXPECT_TRUE(running.WaitForValue(contractHour, 10));
    EXPECT_TRUE(running.WaitForValue(online, 1));
    EXPECT_GT(calculator.TimesReceived(Hex(kGateValue)), 0U) << "gate 2 is asked 004";

    running.Signal(kGascalcIo, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("      DiffPress          150t01     2.500000\t\tGOOD"));
    EXPECT_TRUE(running.WaitForJournal("  SPNet Gate 2: state ONLINE"));
    EXPECT_TRUE(running.WaitForJournal(": diagnostic, line " + calculator.Path() + ", value 1"));
}

}  // namespace
}  // namespace velmora
