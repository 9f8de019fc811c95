#include <csignal>

#include "drivers/field/modbus/tests/lines.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

struct Probe : ChildProcess {
    explicit Probe(const std::string& program) : ChildProcess{{program}} {}

    testing::AssertionResult Shows(std::string_view keys, std::string_view text) const {
        WriteInput(keys);
        if (WaitForOutput(text)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << text << "\" in\n" << Output() << Errors();
    }
};

// The line opens a moment after it has said so. Only then does it take requests.
void WaitUntilAnswering(const Probe& master) {
    ASSERT_TRUE(WaitUntil([&] {
        master.WriteInput("7\n");
        return master.WaitForOutput("Response :", std::chrono::milliseconds{50});
    })) << master.Output();
}

TEST(ModbusProbes, MasterReadsWritesPollsAndSearchesTheSlaveProbe) {
    const Probe slave{"modbusslaveprobe"};
    ASSERT_TRUE(slave.Shows("21502\n\n", "Listening on port 1502/tcp started"));
    ASSERT_TRUE(slave.Shows("35\n2\n1\n2\n", "Holdings: 1 2\n"));
    ASSERT_TRUE(slave.Shows("10\n10\n1\n\n\n\n\n\n\n\n\n7\n", "Coils: 01 02\n"));

    const Probe master{"modbusmasterprobe"};
    ASSERT_TRUE(master.Shows("2\n1502\nt\n\n30000\n\n\n", "Line 127.0.0.1 timeouts changed\n"));
    WaitUntilAnswering(master);
    EXPECT_TRUE(master.Shows("3\n5\n2\n",
                             "Exception: 0\nResponse : 01 03 04 00 01 00 02\nHoldings : 1 2\nUnsigned : 1 2\n"
                             "Hex      : 0001 0002\nLong     : 131073\nFloat    : 0.000000\n"));
    EXPECT_TRUE(master.Shows("1\n0\n10\n", "Coils    : 1 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0\n"));
    EXPECT_TRUE(master.Shows("f\n20\n1\n-1.5\n3\n\n2\n", "Float    : -1.500000\n"));
    EXPECT_TRUE(master.Shows("8\n21\n", "21 invalid diagnoscitcs subfunction\n"));
    EXPECT_TRUE(master.Shows("d\n", "Slave Broadcast Count: 0\nSlave NAK Count Count: Not Supported\n"));
    EXPECT_TRUE(master.Shows("3300\n", "300 is invalid device address\n"));
    EXPECT_TRUE(master.Shows("v\n", "Enter device address (0..255) [1]: Device 1 does not exists\n"));

    EXPECT_TRUE(master.Shows("u\nh\n5\n2\n", "Device 1 is online"));
    EXPECT_TRUE(master.Shows("v\n\n\n", "Regs   : 2\nData   : 1 2\nQuality: 11\n"));
    EXPECT_TRUE(master.Shows("R\n6\n", "\r0x0002"));
    EXPECT_TRUE(master.Shows("\x1bS", "\rSearch finished, 1 devices found\n"));

    EXPECT_TRUE(master.Shows("q", "Line 127.0.0.1 closed\n"));
    EXPECT_EQ(master.Wait(), 0);
    slave.Signal(SIGTERM);
    EXPECT_EQ(slave.Wait(), 1);
}

TEST(ModbusProbes, MenusRepeatAndTheEndOfInputAbortsInsteadOfTakingDefaults) {
    const ProgramResult start = RunProgram({"modbusmasterprobe"}, "9");
    const std::string menu =
        "Start menu\n----------\n1. Modbus RTU\n2. Modbus TCP\n3. Modbus ASCII\n\nEnter line type: ";
    EXPECT_EQ(start.output, menu + "9\n\n" + menu + " \n");
    EXPECT_EQ(start.exitCode, 1);

    const ProgramResult cut = RunProgram({"modbusmasterprobe"}, "1/nowhere\n\n-61\n2\n");
    EXPECT_THAT(cut.output, HasSubstr("Log level is set to 5\n"));
    EXPECT_THAT(cut.output, HasSubstr("Enter register value (0..65535) [0]: "));
    EXPECT_THAT(cut.output, testing::Not(HasSubstr("Exception:")));
    EXPECT_EQ(cut.exitCode, 1);
}

TEST(ModbusProbes, GatewayCarriesTcpToRtuAndReportsSilenceAndAMissingPort) {
    std::optional<ScriptedPty> device{std::in_place};
    device->On(RtuFrame("01 03 0000 0001"), RtuFrame("01 03 02 1234"));
    device->On(RtuFrame("01 03 0001 0001"), RtuFrame("01 83 02"));
    const Probe gateway{"modbusgatewayprobe"};
    ASSERT_TRUE(gateway.Shows("11502\n" + device->Path() + "\n\n", "Listening on port 1502/tcp started"));
    ASSERT_TRUE(gateway.Shows("t\n\n30000\n10\n1\n\n", "FBT 30000, LBT 10"));

    TcpEnd master = TcpEnd::Connect();
    EXPECT_TRUE(WaitUntil([&] { return master.Ask("01 03 0000 0001") == "01 03 02 12 34"; }));
    EXPECT_EQ(master.Ask("01 03 0001 0001"), "01 83 02");
    ASSERT_TRUE(gateway.Shows("t\n\n20\n\n\n\n", "FBT 20, LBT 10"));
    EXPECT_EQ(master.Ask("02 03 0000 0001"), "02 83 0B");

    device.reset();
    master.Ask("01 03 0000 0001");
    EXPECT_EQ(master.Ask("01 03 0000 0001"), "01 83 0A");
    gateway.WriteInput("q");
    EXPECT_EQ(gateway.Wait(), 0);
    EXPECT_THAT(gateway.Output(), EndsWith("Gateway lines are closed\n"));
}

}  // namespace
}  // namespace velmora
