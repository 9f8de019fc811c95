#include <fstream>

#include "core/files/files.h"
#include "core/install/folders.h"
#include "runtime/io/modbus/tests/field.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;

class Gateway : public testing::Test {
protected:
    void Configure(std::string_view port, int firstByteTimeout) const {
        SysMakeDirectory(folder);
        std::ofstream{folder / "modbusgateway.conf"}
            << "[Options]\nLogLevel=10\n[Slave]\nPort=" << kTestPort << "\n[Master]\nLineName=" << port
            << "\nLastByteTimeout=20\nRetryCount=1\nScanDelay=10\nFirstByteTimeout=" << firstByteTimeout << '\n';
    }

    void Start(std::string_view port, int firstByteTimeout = kPatienceMs) {
        Configure(port, firstByteTimeout);
        program.emplace(Texts{"modbusgateway"});
        ASSERT_TRUE(WaitUntil([&] {
            client = {};
            return client.socket.Connect({kLoopbackAddress, kTestPort}, {kPatience}) == IoStatus::Ok;
        }));
    }

    // The first answer that came through the open port.
    std::string AskThroughPort(std::string_view request) {
        std::string answer;
        EXPECT_TRUE(WaitUntil([&] { return !(answer = client.Ask(request)).ends_with(" 0A"); }));
        return answer;
    }

    std::string Log() const { return SysReadTextFile(folder / "modbusgateway.log").value_or(""); }

    ScopedHome home;
    const std::filesystem::path folder = VelGetSpecialDir(SpecialDir::CommonData) / "modbusgateway";
    std::optional<ChildProcess> program;
    TcpEnd client;
};

TEST_F(Gateway, CarriesRequestsOfSeveralClientsToAnRtuSlave) {
    const PtyCable cable;
    const ChildProcess slave{{"/usr/bin/python3", MODBUS_PEER_SCRIPT, "slave", "rtu", cable.PathB()}};
    ASSERT_TRUE(slave.WaitForOutput("ready")) << slave.Errors();
    Start(cable.PathA());

    EXPECT_EQ(AskThroughPort("01 04 0064 0001"), "01 84 02") << Log() << slave.Errors();
    EXPECT_THAT(Mbpoll(kTestPort, {"-t", "4"}, {"258"}), HasSubstr("Written 1")) << Log() << slave.Errors();
    TcpEnd other = TcpEnd::Connect();
    client.Send("01 03 0000 0001");
    other.Send("01 04 0001 0001");
    EXPECT_EQ(client.Receive(), "01 03 02 01 02") << Log() << slave.Errors();
    EXPECT_EQ(other.Receive(), "01 04 02 10 01") << Log() << slave.Errors();

    const ProgramResult second = RunProgram({"modbusgateway"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_THAT(second.errors, HasSubstr("already running"));
}

TEST_F(Gateway, AnswersForAMissingPort) {
    Start("/nonexistent/port");
    EXPECT_EQ(client.Ask("01 03 0000 0001"), "01 83 0A");
}

TEST_F(Gateway, AnswersForASilentUnitAndForAnOversizedAnswer) {
    ScriptedPty device;
    device.On(RtuFrame("02 03 0000 0001"), RtuFrame("02 03 FF" + std::string(600, '1')));
    Start(device.Path(), 200);
    EXPECT_EQ(AskThroughPort("01 03 0000 0001"), "01 83 0B");
    EXPECT_EQ(client.Ask("02 03 0000 0001"), "02 83 0B");
}

TEST_F(Gateway, StopsAtOnceAndForwardsNothingMore) {
    ScriptedPty device;
    device.On(RtuFrame("01 07"), RtuFrame("01 07 00"));
    Start(device.Path(), 10 * kPatienceMs);
    EXPECT_EQ(AskThroughPort("01 07"), "01 07 00");

    client.Send("01 03 0000 0001");
    ASSERT_TRUE(WaitUntil([&] { return device.TimesReceived(RtuFrame("01 03 0000 0001")) == 1; }));
    const TcpEnd waiting = TcpEnd::Connect();
    waiting.Send("01 06 0000 0001");
    EXPECT_EQ(program->Stop(), 0);
    EXPECT_EQ(device.TimesReceived(RtuFrame("01 06 0000 0001")), 0);
    EXPECT_THAT(Log(), HasSubstr(" - Task modbusgateway stopped"));
}

TEST_F(Gateway, DoesNotStartWithoutASerialPortInItsSettings) {
    EXPECT_EQ(RunProgram({"modbusgateway"}).exitCode, 1);
    Configure("", 200);
    const ProgramResult result = RunProgram({"modbusgateway"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.errors, HasSubstr("Gateway initialization error"));
    EXPECT_THAT(Log(), HasSubstr("Task modbusgateway stopped by fatal error"));
}

}  // namespace
}  // namespace velmora
