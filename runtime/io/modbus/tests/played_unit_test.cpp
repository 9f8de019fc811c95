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
        unit.address = 1;
        unit.handle = 1;
        for (const RegisterAddress& at : {served, commanded}) {
            unit.Registers(at.table).IoAddRegister(at, RegisterTable::kDefaultScanRate, unit.layout, 1, "unit");
        }
        unit.IoBuildRanges();
        EXPECT_TRUE(WaitUntil([&] { return ModbusSlaveGetLineState(line) == 1; }));
        client = TcpEnd::Connect();
    }
    ~PlayedUnit() override { ModbusSlaveDeleteLine(line); }

    const RegisterAddress served{.table = TableKind::HoldingRegs, .index = 0, .format = ValueFormat::Word};
    const RegisterAddress commanded{.table = TableKind::HoldingRegs, .index = 1, .format = ValueFormat::Word};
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

}  // namespace
}  // namespace velmora::modbus
