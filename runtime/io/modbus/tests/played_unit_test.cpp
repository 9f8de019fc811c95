// A unit that the Modbus server plays, as masters see it while the task fills it after a rebuild.
#include "runtime/io/modbus/tests/field.h"
#include "runtime/io/modbusgate/local_unit.h"

namespace velmora::modbus {
namespace {

// Register 40001 is served from a point, 40002 only takes masters' commands.
class PlayedUnit : public testing::Test {
protected:
    PlayedUnit()
        : line{ModbusSlaveCreateLine(0, ModbusLineType::Tcp, "unit",
                                     {PatientOptions().serial, kTestPort, kPatienceMs, -1})} {
        ModbusSlaveCreateDevice(line, 1);
        SetUp(unit, {served.index, commanded.index});
        EXPECT_TRUE(WaitUntil([&] { return ModbusSlaveGetLineState(line) == 1; }));
        client = TcpEnd::Connect();
    }
    ~PlayedUnit() override { ModbusSlaveDeleteLine(line); }

    // Holding registers of one word.
    static RegisterAddress Holding(int index) {
        return {.table = TableKind::HoldingRegs, .index = index, .format = ValueFormat::Word};
    }
    static void SetUp(LocalUnit& configured, std::initializer_list<int> registers) {
        configured.address = 1;
        configured.handle = 1;
        for (const int index : registers) {
            configured.Registers(TableKind::HoldingRegs)
                .IoAddRegister(Holding(index), RegisterTable::kDefaultScanRate, configured.layout, 1, "unit");
        }
        configured.IoBuildRanges();
    }
    // A value of a live point, as the task puts it in after a rebuild.
    static void Serve(LocalUnit& configured, int index, double value) {
        PointLink link;
        RegisterTable& table = configured.Registers(TableKind::HoldingRegs);
        configured.Put(Holding(index), table.Locate(Holding(index), configured.layout, link), value);
        configured.SetGood(Holding(index), false);
        configured.SetGood(Holding(index), true);
    }

    const RegisterAddress served = Holding(0);
    const RegisterAddress commanded = Holding(1);
    const int line;
    LocalUnit unit;
    TcpEnd client;
};

TEST_F(PlayedUnit, ServesNothingBeforeTheTaskHasJudgedItsRegisters) {
    unit.InstallRanges(line, "unit");
    EXPECT_EQ(client.Ask("01 03 0000 0001"), "01 83 04");
    EXPECT_EQ(client.Ask("01 03 0001 0001"), "01 83 04");

    unit.SetGood(served, false);  // its point has had no value yet
    unit.PublishChanges(line, "unit");
    EXPECT_EQ(client.Ask("01 03 0000 0002"), "01 83 04");
    EXPECT_EQ(client.Ask("01 03 0001 0001"), "01 03 02 00 00");

    unit.SetGood(served, true);
    unit.PublishChanges(line, "unit");
    EXPECT_EQ(client.Ask("01 03 0000 0002"), "01 03 04 00 00 00 00");
}

// A new configuration: a register that the driver served good and that shows the same value goes on answering, so
// that a change elsewhere costs its masters nothing. One that is new, or shows another value now, waits for the task.
TEST_F(PlayedUnit, ANewConfigurationRefusesOnlyTheRegistersItChanges) {
    LocalUnit before;
    SetUp(before, {0, 1, 3});
    before.InstallRanges(line, "unit");
    Serve(before, 0, 5);
    Serve(before, 3, 9);
    before.PublishChanges(line, "unit");
    ASSERT_EQ(client.Ask("01 03 0000 0002"), "01 03 04 00 05 00 00");

    LocalUnit after;
    after.Inherit(before);
    SetUp(after, {0, 1, 2, 3});
    Serve(after, 0, 5);
    Serve(after, 2, 7);  // new
    Serve(after, 3, 4);  // the driver has 9 of it
    after.InstallRanges(line, "unit");
    EXPECT_EQ(client.Ask("01 03 0000 0002"), "01 03 04 00 05 00 00");
    EXPECT_EQ(client.Ask("01 03 0002 0001"), "01 83 04");
    EXPECT_EQ(client.Ask("01 03 0003 0001"), "01 83 04");

    after.PublishChanges(line, "unit");
    EXPECT_EQ(client.Ask("01 03 0000 0004"), "01 03 08 00 05 00 00 00 07 00 04");
}

// A register whose point is not live stays refused through every new configuration: the driver takes the new ranges
// and the refusal at once, so that a master that reads all the while never sees it in between.
TEST_F(PlayedUnit, ARefusedRegisterIsNeverAnsweredWhileANewConfigurationIsSetUp) {
    auto current = std::make_unique<LocalUnit>();
    const auto configure = [&] {
        auto next = std::make_unique<LocalUnit>();
        next->Inherit(*current);
        SetUp(*next, {0, 1});
        next->SetGood(Holding(0), false);
        next->InstallRanges(line, "unit");
        next->PublishChanges(line, "unit");
        current = std::move(next);
    };
    configure();
    ASSERT_EQ(client.Ask("01 03 0001 0001"), "01 03 02 00 00");

    std::atomic<bool> done = false;
    std::vector<std::string> answered;
    std::thread master{[&] {
        for (int reads = 0; reads < 20000; ++reads) {
            if (std::string answer = client.Ask("01 03 0000 0001"); answer != "01 83 04") answered.push_back(answer);
        }
        done = true;
    }};
    while (!done) configure();
    master.join();
    EXPECT_THAT(answered, testing::IsEmpty());
}

}  // namespace
}  // namespace velmora::modbus
