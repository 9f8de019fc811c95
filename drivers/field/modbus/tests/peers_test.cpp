#include "drivers/field/modbus/tests/lines.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using Words = std::vector<std::string>;

struct Peers : testing::TestWithParam<std::string> {
    bool IsTcp() const { return GetParam() == "tcp"; }

    ModbusLineType Type() const {
        if (IsTcp()) return ModbusLineType::Tcp;
        return GetParam() == "rtu" ? ModbusLineType::Rtu : ModbusLineType::Ascii;
    }

    std::string OurEnd() const { return IsTcp() ? "127.0.0.1" : cable.PathA(); }

    // Debian's modules belong to Debian's interpreter, whichever comes first on PATH.
    Words Python(const std::string& role) const {
        return {"/usr/bin/python3", MODBUS_PEER_SCRIPT, role, GetParam(),
                IsTcp() ? std::to_string(kTestPort) : cable.PathB()};
    }

    LogCapture log{kLogDump};
    PtyCable cable;
};

TEST_P(Peers, SlaveServesEveryFunctionToPymodbus) {
    const TestSlave slave{Type(), OurEnd()};
    // An interpreter that starts under load and then makes eleven calls may well outlast one patience.
    const ChildProcess master{Python("master")};
    EXPECT_NE(master.Wait(4 * kPatience), ChildProcess::kStillRunning);
    EXPECT_EQ(master.Output(),
              "coils 0100000101\n"
              "discrete 0101000001\n"
              "holding [23, 1000, 65535]\n"
              "input [4660, 43981]\n"
              "read/write [65535, 5]\n"
              "status 90\n"
              "register 4386\n"
              "exception 2\n")
        << master.Errors() << log.Text();
}

TEST_P(Peers, MasterUsesEveryFunctionOfPymodbus) {
    const ChildProcess device{Python("slave")};
    ASSERT_TRUE(device.WaitForOutput("ready")) << device.Errors();
    const TestMaster master{Type(), OurEnd()};
    const std::vector<std::uint16_t> values{1000, 65535};

    EXPECT_EQ(master.Call(ModbusMasterWriteSingleCoil, 1, 1, 255), "0: 01 05 00 01 FF 00");
    EXPECT_EQ(master.Call(ModbusMasterWriteMultipleCoils, 1, 7, 3, Hex("05")), "0: 01 0F 00 07 00 03");
    EXPECT_EQ(master.Call(ModbusMasterReadCoils, 1, 0, 10), "0: 01 01 02 82 02");
    EXPECT_EQ(master.Call(ModbusMasterReadDiscreteInputs, 1, 0, 7), "0: 01 02 01 49");
    EXPECT_EQ(master.Call(ModbusMasterWriteSingleReg, 1, 0, 0x12), "0: 01 06 00 00 00 12");
    EXPECT_EQ(master.Call(ModbusMasterWriteMultipleRegs, 1, 1, values), "0: 01 10 00 01 00 02");
    EXPECT_EQ(master.Call(ModbusMasterMaskWriteReg, 1, 0, 0xF2, 0x25), "0: 01 16 00 00 00 F2 00 25");
    EXPECT_EQ(master.Call(ModbusMasterReadHoldingRegs, 1, 0, 3), "0: 01 03 06 00 17 03 E8 FF FF");
    EXPECT_EQ(master.Call(ModbusMasterReadInputRegs, 1, 5, 1), "0: 01 04 02 10 05");
    EXPECT_EQ(master.Call(ModbusMasterReadWriteMultipleRegs, 1, 2, 2, 3, values), "0: 01 17 04 FF FF 03 E8");
    EXPECT_THAT(master.Call(ModbusMasterReadExceptionStatus, 1), testing::StartsWith("0: 01 07 "));
    EXPECT_EQ(master.Call(ModbusMasterDiagnostics, 1, 0, 0xA55A), "0: 01 08 00 00 A5 5A");
    EXPECT_EQ(master.Call(ModbusMasterReadInputRegs, 1, 100, 1), "2: 01 84 02");

    // Tables are polled in the order of their codes, so the coils are in before the registers.
    const ModbusRange coils[] = {{1, 2}, {7, 3}};
    ModbusMasterCreateDevice(master.line, 1);
    ModbusMasterSetCoils(master.line, 1, coils);
    ModbusMasterSetHoldingRegs(master.line, 1, {{{0, 3}}});
    ASSERT_TRUE(WaitUntil([&] { return master.Holdings(1, {0, 3}) == "17 3E8 FFFF "; })) << log.Text();
    Bytes validity(1);
    Bytes bits(2);
    EXPECT_EQ(ModbusMasterGetCoilsData(master.line, 1, coils, validity, bits), 5);
    EXPECT_EQ(HexText(bits), "01 05");
    EXPECT_EQ(HexText(validity), "1F");
}

INSTANTIATE_TEST_SUITE_P(Lines, Peers, testing::Values("tcp", "rtu", "ascii"),
                         [](const auto& test) { return test.param; });

struct Mbpoll : Peers {
    std::string Run(const Words& options, const Words& values = {}) const {
        Words words{"mbpoll", "-1", "-0", "-o", "10", "-m", GetParam()};
        const Words line =
            IsTcp() ? Words{"-p", std::to_string(kTestPort), "127.0.0.1"} : Words{"-P", "none", cable.PathB()};
        for (const Words& part : {options, line, values}) words.insert(words.end(), part.begin(), part.end());
        // mbpoll reads a serial port with no minimum count, and on a loaded machine a read can find nothing although
        // its wait saw the port ready; it reports that as a reset, which a terminal cannot have. Asked again, it
        // gets the answer.
        for (int attempt = 1;; ++attempt) {
            const ProgramResult result = RunProgram(words);
            const std::string said = result.output + result.errors;
            if (IsTcp() || attempt == 3 || said.find("Connection reset by peer") == std::string::npos) return said;
        }
    }
};

TEST_P(Mbpoll, WritesAndReadsLongsAndFloatsLowWordFirst) {
    const TestSlave slave{Type(), OurEnd()};
    Run({"-t", "4:float", "-r", "10"}, {"1.5"});
    Run({"-t", "4:int", "-r", "12"}, {"131073"});
    EXPECT_THAT(Run({"-t", "4:hex", "-r", "10", "-c", "4"}),
                HasSubstr("[10]: \t0x0000\n[11]: \t0x3FC0\n[12]: \t0x0001\n[13]: \t0x0002\n"));
    EXPECT_THAT(Run({"-t", "0", "-r", "100"}, {"1"}), HasSubstr("Illegal data address"));
}

INSTANTIATE_TEST_SUITE_P(Lines, Mbpoll, testing::Values("tcp", "rtu"), [](const auto& test) { return test.param; });

}  // namespace
}  // namespace velmora
