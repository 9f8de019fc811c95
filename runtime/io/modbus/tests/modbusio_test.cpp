#include "runtime/io/modbus/tests/field.h"
#include "runtime/io/testing/stepped_io.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using enum TBasicType;

class ModbusIo : public testing::Test {
protected:
    // The unit on the network, with a register to poll so that it comes online.
    void Connect(std::string_view options = {}) {
        unitRow = &io.config.AddChain({{kNetwork}, {kRtuUnit, "127.0.0.1", TcpOptions(options)}});
        online = &io.config.AddDiagnostic("Online", *unitRow);
        Input(Lreal, 30500);
    }

    DeviceRecord& Register(int number) { return io.config.AddDevice(*unitRow, {kRegister, number}); }
    PointRecord& Input(TBasicType type, int number) { return io.config.AddInput("In", type, Register(number)); }
    PointRecord& Output(TBasicType type, int number) { return io.config.AddOutput("Out", type, Register(number)); }

    DeviceRecord& Bit(int number, int bit, IoType direction) {
        DeviceRecord& parent = Register(number);
        parent.ioType = direction;
        return io.config.AddDevice(parent, {kBit, bit});
    }

    void Start() {
        task = &io.Start();
        ASSERT_TRUE(io.CycleUntil([&] { return io.Value(*online) == 1; })) << io.TakeJournal();
    }

    // The requests of one output turn with these values.
    Texts Write(const std::vector<std::pair<const PointRecord*, double>>& values) {
        for (const auto& [point, value] : values) io.Point(*point).value = value;
        io.OutputTurn();
        return unit->TakeWrites();
    }

    std::optional<SimulatedUnit> unit{std::in_place};
    ScopedVariable retry{"VELMORA_RETRY_MS", "20"};
    SteppedIo io{{"modbusio", 34, 35}};
    const ChildProcess* task = nullptr;
    DeviceRecord* unitRow = nullptr;
    const PointRecord* online = nullptr;
};

TEST_F(ModbusIo, DecodesEveryFormatAndMarksOnlyTheRangeThatIsRefused) {
    unit->SetHoldings(0, {2, 1, 0x3FC0, 0, 0xFFFE, 0xFFFE, 0x8000});
    ModbusSlaveSetCoilsData(unit->Line(), 1, {{{8, 3}}}, Hex("04"));
    ModbusSlaveSetDiscreteInputsData(unit->Line(), 1, {{{0, 1}}}, Hex("01"));
    Connect("SwapFloat=1\nRangeSize=6");
    const std::pair<const PointRecord&, double> expected[] = {
        {Input(Dint, 40001), 65538},
        {Input(Real, 40003), 1.5},
        {Input(Lreal, 40005), -2},
        {Input(Lreal, 40006), 65534},
        {io.config.AddInput("High", Bool, Bit(40007, 16, IoType::Input)), 1},
        {io.config.AddInput("Low", Bool, Bit(40007, 1, IoType::Input)), 0},
        {Input(Bool, 10), 0},
        {Input(Bool, 11), 1},
        {Input(Bool, 10001), 1},
    };
    io.config.Get<DeviceRecord>(expected[2].first.deviceNo).irMin = -32768;
    const PointRecord& beyond = Input(Lreal, 40700);
    DeviceRecord& group = io.config.AddDevice(*unitRow, {kGroup, 1, "ScanRate=50"});
    const PointRecord& slow = io.config.AddInput("Slow", Lreal, io.config.AddDevice(group, {kRegister, 40008}));
    Start();

    for (const auto& [point, value] : expected) {
        ASSERT_TRUE(io.CycleUntil([&, &point = point] { return io.Faults(point).Empty(); }));
        EXPECT_EQ(io.Value(point), value) << "point " << point.pointNo;
    }
    ASSERT_TRUE(io.CycleUntil([&] { return io.Faults(slow).Empty(); }));
    EXPECT_EQ(io.Faults(beyond), PointStatus::IoError);

    const std::string dump = io.Dump();
    EXPECT_THAT(dump, HasSubstr("    Range: input, start 40001, count 2, scan rate 1, size 4, data 02000100\n"
                                "    Range: input, start 40003, count 3, scan rate 1, size 6, data C03F0000FEFF\n"
                                "    Range: input, start 40006, count 2, scan rate 1, size 4, data FEFF0080\n"
                                "    Range: input, start 40008, count 1, scan rate 50, size 2, data 0000\n"));
    EXPECT_THAT(dump, HasSubstr("  Point 7: input, line 127.0.0.1, device 1, reg 40007:16, data offset 12, value 1\n"));
}

TEST_F(ModbusIo, FaultyRowsDisableOnlyTheirOwnPoints) {
    Connect();
    const std::pair<const PointRecord&, std::string> faulty[] = {
        {Input(Lreal, 50001), "50001 - invalid register type"},
        {Input(Lreal, 40000), "40000 - invalid register number"},
        {Output(Lreal, 30001), "3X registers can't be a WRITE registers"},
        {Input(Real, 10001), "1X registers can't be a FLOAT type"},
        {io.config.AddInput("Bit", Bool, Bit(1, 1, IoType::Input)), "0X registers can't have a bits"},
        {io.config.AddInput("Bit", Bool, Bit(40001, 17, IoType::Input)), "17 - invalid bit number"},
        {Input(Real, 40010), "Intersection of register 40011 detected"},
        {Input(Lreal, 40011), "Intersection of register 40011 detected"},
        {io.config.AddInput("All", Lreal, io.config.AddChain({{kPort, "none"}, {kAsciiUnit, 0}, {kRegister, 40001}})),
         "Modbus ASCII device 0 can't accept READ commands"},
        {io.config.AddDiagnostic("Far", io.config.AddChain({{kPort, "none"}, {kRtuUnit, 256}})),
         "256 - invalid Modbus device address"},
    };
    const PointRecord& disabled = Input(Lreal, 40020);
    io.config.Get<DeviceRecord>(disabled.deviceNo).flags = DeviceFlags::IoDisabled;
    const PointRecord& sound = Input(Lreal, 40012);
    Start();

    ASSERT_TRUE(io.CycleUntil([&] { return io.Faults(sound).Empty(); }));
    const std::string journal = io.TakeJournal();
    for (const auto& [point, message] : faulty) {
        EXPECT_EQ(io.Faults(point), PointStatus::ConfigError) << message;
        EXPECT_THAT(journal, HasSubstr(message));
    }
    EXPECT_EQ(io.Faults(disabled), PointStatus::IoDisabled);
    EXPECT_THAT(journal, HasSubstr("SHM update: input points 11, output 1, diagnostic 2, lines 2, devices 2"));

    EXPECT_EQ(task->Stop(), 0);
    EXPECT_EQ(io.Faults(sound), PointStatus::ConfigError);
}

TEST_F(ModbusIo, WritesRunsOfChangedItemsWithTheChosenFunctions) {
    Connect("WriteRegs=0\nWriteCoilsFunc=0\nMaskWrite=1\nForceWrite=0\nRangeSize=6\nSwapLong=1");
    const auto word = [&](int number) { return &Output(Lreal, number); };
    const auto coil = [&](int number) { return &Output(Bool, number); };
    const auto bit = [&](int number) { return &io.config.AddOutput("Bit", Bool, Bit(40003, number, IoType::Output)); };
    const std::array words{word(40005), word(40006), word(40007), word(40008), word(40010)};
    const std::array coils{coil(1), coil(2), coil(3)};
    const std::array bits{bit(1), bit(9)};
    const std::array pairs{&Output(Dint, 40021), &Output(Real, 40023)};
    Start();
    EXPECT_THAT(unit->TakeWrites(), IsEmpty());

    EXPECT_THAT(Write({{words[0], 1}, {words[1], 2.5}, {words[2], -1}, {words[3], 4}, {words[4], 5}}),
                ElementsAre("01 10 00 04 00 03 06 00 01 00 02 FF FF", "01 06 00 07 00 04", "01 06 00 09 00 05"));
    EXPECT_THAT(Write({{coils[1], 1}}), ElementsAre("01 05 00 01 FF 00"));
    EXPECT_THAT(Write({{coils[0], 1}, {coils[1], 0}, {coils[2], 1}}), ElementsAre("01 0F 00 00 00 03 01 05"));
    EXPECT_THAT(Write({{bits[1], 1}}), ElementsAre("01 16 00 02 FE FE 01 00"));
    EXPECT_THAT(Write({{pairs[0], 65538}, {pairs[1], 1}}),
                ElementsAre("01 10 00 14 00 02 04 00 01 00 02", "01 10 00 16 00 02 04 00 00 3F 80"));
    EXPECT_THAT(Write({}), IsEmpty());
}

TEST_F(ModbusIo, AWriteThatIsNotConfirmedShowsForOneCycleAndIsNotRepeated) {
    Connect();
    const PointRecord& setpoint = Output(Lreal, 40001);
    Start();
    unit->TakeWrites();

    double value = 0;
    for (const std::string_view answer : {"01 90 02", "02 10 00 00 00 01", "01 03 02 00 00"}) {
        unit->Misanswer(modbus::kWriteMultipleRegs, answer);
        EXPECT_EQ(Write({{&setpoint, ++value}}).size(), 1);
        io.Cycle();
        EXPECT_EQ(io.Faults(setpoint), PointStatus::IoError) << answer;
        io.Cycle();
        EXPECT_EQ(io.Faults(setpoint), kNoFault);
        EXPECT_THAT(unit->TakeWrites(), IsEmpty());
    }
}

TEST_F(ModbusIo, AUnitThatReturnsGetsEachOutputOnceWithItsLatestValue) {
    Connect();
    const PointRecord& first = Output(Lreal, 40001);
    const PointRecord& second = Output(Lreal, 40003);
    io.Point(second).value = 7;
    Start();
    EXPECT_THAT(unit->TakeWrites(), ElementsAre("01 10 00 00 00 01 02 00 00", "01 10 00 02 00 01 02 00 07"));

    unit.reset();
    ASSERT_TRUE(io.CycleUntil([&] {
        io.Point(first).value += 1;
        return io.Value(*online) == 0;
    }));
    io.Point(first).value = 9;
    io.Cycle();
    EXPECT_EQ(io.Faults(second), PointStatus::IoError);

    unit.emplace();
    ASSERT_TRUE(io.CycleUntil([&] { return io.Value(*online) == 1 && io.Faults(first).Empty(); }));
    io.Cycle();
    EXPECT_THAT(unit->TakeWrites(), ElementsAre("01 10 00 00 00 01 02 00 09", "01 10 00 02 00 01 02 00 07"));
}

TEST_F(ModbusIo, AGatewayHasAStateOfItsOwn) {
    unit->Misanswer(modbus::kReadInputRegs, "02 84 0B");
    DeviceRecord& gateway = io.config.AddChain({{kNetwork}, {kGateway, "127.0.0.1", TcpOptions()}});
    const PointRecord& connected = io.config.AddDiagnostic("Gateway", gateway);
    unitRow = &io.config.AddDevice(gateway, {kRtuUnit, 2});
    const PointRecord& silent = io.config.AddDiagnostic("Silent", *unitRow);
    Input(Lreal, 30001);
    unitRow = &io.config.AddDevice(gateway, {kRtuUnit, 1});
    online = &io.config.AddDiagnostic("Online", *unitRow);
    Input(Lreal, 40001);
    Start();
    EXPECT_EQ(io.Value(connected), 1);
    EXPECT_EQ(io.Value(silent), 0);

    unit.reset();
    EXPECT_TRUE(io.CycleUntil([&] { return io.Value(connected) == 0; }));
}

TEST_F(ModbusIo, BroadcastsOnASerialLineWithoutWaitingToComeOnline) {
    const Pty port;
    unitRow = &io.config.AddChain({{kPort, port.Path(), "ScanDelay=10"}, {kRtuUnit, 0, "WriteRegs=6"}});
    online = &io.config.AddDiagnostic("Online", *unitRow);
    const PointRecord& setpoint = Output(Lreal, 40002);
    Start();

    io.Point(setpoint).value = 3;
    io.Cycle();
    io.Cycle();
    EXPECT_EQ(io.Faults(setpoint), kNoFault);
    const Bytes expected = RtuFrame("00 06 00 01 00 03");
    EXPECT_TRUE(WaitUntil([&] { return port.Read(expected.size()) == expected; }));
}

}  // namespace
}  // namespace velmora
