#include "runtime/io/modbus/tests/field.h"
#include "runtime/io/testing/stepped_io.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using enum TBasicType;

constexpr int kBus = 3100;  // A module's type is this plus its model.
constexpr int kCpu1 = 1;
constexpr int kDi16 = 6;
constexpr int kDo8 = 7;
constexpr int kAo2 = 11;

constexpr int kDiscreteInput = 3151;
constexpr int kCounterInput = 3152;
constexpr int kVoltageInput = 3156;
constexpr int kDiscreteOutput = 3157;
constexpr int kPwmOutput = 3158;
constexpr int kCurrentOutput = 3161;
constexpr int kFunction = 1001;

std::string Times(int count, std::string_view word) {
    std::string text;
    for (int i = 0; i < count; ++i) text += StrPrintf(" %s", word);
    return text;
}

TEST(OptilogicNode, ConfiguresAProcessorModuleReadsItsInputsAndWritesItsOutputs) {
    const PtyCable cable;
    SimulatedUnit module{ModbusLineType::Rtu, cable.PathB()};
    module.SetHoldings(0, {kCpu1, 1, 0, 0b1000, 0, 777});
    module.SetHoldings(30, {0, 0x40F0});

    NodeConfig config;
    config.AddTask(84, TaskGroup::Input);
    config.AddTask(85, TaskGroup::Output);
    const DeviceRecord& row = config.AddChain(
        {{kPort, cable.PathA(), "FirstByteTimeout=30000\nLastByteTimeout=20\nScanDelay=10"}, {kBus + kCpu1, 1}});
    const PointRecord& door = config.AddInput("Door", Bool, config.AddDevice(row, {kDiscreteInput, 20}));
    const PointRecord& count = config.AddInput("Count", Dint, config.AddDevice(row, {kCounterInput, 2}));
    const PointRecord& volts =
        config.AddInput("Volts", Real, config.AddDevice(row, {kVoltageInput, 2, "FilterTime=9"}));
    const PointRecord& lamp = config.AddOutput("Lamp", Bool, config.AddDevice(row, {kDiscreteOutput, 10}));
    const PointRecord& valve = config.AddOutput("Valve", Real, config.AddDevice(row, {kCurrentOutput, 2}));
    const DeviceRecord& pwm = config.AddDevice(row, {kPwmOutput, 4});
    const PointRecord& period = config.AddOutput("Period", Int, config.AddDevice(pwm, {kFunction, 1}));
    TestNode node{config};

    ASSERT_TRUE(node.WaitForValue(volts, 7.5)) << node.Journal();
    EXPECT_TRUE(node.WaitForValue(door, 1) && node.WaitForValue(count, 777));
    node.Write(lamp, 1);
    node.Write(valve, 12);
    node.Write(period, 30);
    const std::string outputs = "01 10 00 4B 00 1D 3A" + Times(3, "00 00") + " 02 00 00 00" + Times(4, "00 01") +
                                " 00 0A 00 1E 00 0A 00 0A" + Times(4, "00 00") + Times(4, "00 01") + Times(7, "00 00") +
                                " 41 40";
    EXPECT_TRUE(WaitUntil([&] { return std::ranges::count(module.TakeWrites(), outputs) > 0; }));

    ASSERT_TRUE(WaitUntil([&] {
        node.Signal(84, TaskEvt::LogCfg);
        node.WaitCycles();
        return node.Journal().find("PWM pulse: width 100 ms, period 3000 ms, pause 0 ms") != std::string::npos;
    }));
    EXPECT_THAT(node.Journal(), HasSubstr("Device 1: type CPU-1, state ONLINE, status OK"));
    EXPECT_THAT(node.Journal(), HasSubstr("Channel AI-2: mode input, 0-10V, value 7.5, ADC 0"));
    EXPECT_THAT(node.Journal(), HasSubstr("Params: FilterTime 9(*5ms)"));
}

// The module is on a bus, which is reached through the gateway's port.
class Optilogic : public testing::Test {
protected:
    void Plug(std::uint16_t model) {
        module.emplace();
        module->SetHoldings(0, {model});
    }

    void Add(std::uint16_t model) {
        Plug(model);
        const std::string bus = StrPrintf("ModbusGateway=1\nTcpPort=%d\nScanDelay=10", kTestPort);
        row = &io.config.AddChain({{kBus, 1, bus}, {kBus + model, 1}});
        online = &io.config.AddDiagnostic("Online", *row);
    }

    DeviceRecord& Channel(const DeviceRow& channel) { return io.config.AddDevice(*row, channel); }

    // The writes up to the cycle in which the point is good.
    Texts WritesUntilGood(const PointRecord& point) {
        EXPECT_TRUE(io.CycleUntil([&] { return io.Value(*online) == 1 && io.Faults(point).Empty(); }));
        return TakeWrites();
    }

    // Without retransmissions, which a slow machine may cause: the time-outs of this line are fixed.
    Texts TakeWrites() {
        Texts writes = module->TakeWrites();
        writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
        return writes;
    }

    std::optional<SimulatedUnit> module;
    ScopedVariable retry{"VELMORA_RETRY_MS", "20"};
    SteppedIo io{{"optilogicio", 84, 85}};
    DeviceRecord* row = nullptr;
    const PointRecord* online = nullptr;
};

TEST_F(Optilogic, AModuleIsConfiguredAgainAfterALossOfContact) {
    Add(kDi16);
    const PointRecord& count = io.config.AddInput("Count", Dint, Channel({kCounterInput, 1, "ActiveFront=0"}));
    const PointRecord& beyond = io.config.AddInput("Beyond", Bool, Channel({kDiscreteInput, 17}));
    const PointRecord& foreign = io.config.AddInput("Foreign", Real, Channel({kVoltageInput, 1}));
    const auto handshake = ElementsAre(
        "01 10 00 13 00 12 24 00 01 00 02" + Times(15, "00 01") + " 00 00", "01 06 00 13 00 02",
        "01 10 01 F4 00 22 44" + Times(16, "00 14") + Times(16, "13 88") + " FF FF FF FE", "01 06 00 13 00 00");
    io.Start();
    EXPECT_THAT(WritesUntilGood(count), handshake);
    EXPECT_EQ(io.Faults(beyond), PointStatus::ConfigError);
    EXPECT_EQ(io.Faults(foreign), PointStatus::IoError);

    module.reset();
    ASSERT_TRUE(io.CycleUntil([&] { return io.Value(*online) == 0; }));
    EXPECT_EQ(io.Faults(count), PointStatus::IoError);
    Plug(kDi16);
    EXPECT_THAT(WritesUntilGood(count), handshake);
}

TEST_F(Optilogic, InputsAreNotTrustedFromAnotherModelOrAfterARefusedRead) {
    Add(kDi16);
    const PointRecord& door = io.config.AddInput("Door", Bool, Channel({kDiscreteInput, 1}));
    const auto turnsBad = [&] { return io.CycleUntil([&] { return io.Faults(door) == PointStatus::IoError; }); };
    io.Start();
    WritesUntilGood(door);

    module->SetHoldings(0, {kDo8});
    EXPECT_TRUE(turnsBad());
    module->SetHoldings(0, {kDi16});
    WritesUntilGood(door);
    module->Misanswer(modbus::kReadHoldingRegs, "01 83 04");
    EXPECT_TRUE(turnsBad());
}

TEST_F(Optilogic, AFailedWriteOfTheOutputsShowsForOneCycle) {
    Add(kAo2);
    const PointRecord& valve = io.config.AddOutput("Valve", Real, Channel({kCurrentOutput, 1}));
    io.Point(valve).value = 4;
    io.Start();
    const Texts first = WritesUntilGood(valve);
    ASSERT_GE(first.size(), 2);
    EXPECT_EQ(first[0], "01 10 00 02 00 12 24 00 01 00 00" + Times(4, "01 2D") + Times(5, "00 00") + " 40 80" +
                            Times(6, "00 00"));
    EXPECT_EQ(first[1], "01 06 00 02 00 00");

    module->Misanswer(modbus::kWriteMultipleRegs, "01 90 04");
    io.Point(valve).value = 20;
    io.Cycle();
    EXPECT_THAT(TakeWrites(), ElementsAre(StartsWith("01 10 00 0C 00 08 10 00 00 41 A0"), "01 06 00 00 00 00"));
    io.Cycle();
    EXPECT_EQ(io.Faults(valve), PointStatus::IoError);
    io.Cycle();
    EXPECT_EQ(io.Faults(valve), kNoFault);
    EXPECT_THAT(module->TakeWrites(), IsEmpty());
}

}  // namespace
}  // namespace velmora
