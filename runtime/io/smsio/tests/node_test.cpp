// smsio on a running node with a scripted modem: values and texts from an abonent reach points, and changed outputs
// leave as write tokens and texts, whose PDUs tshark reads.
#include <gmock/gmock.h>

#include "drivers/field/sms/tests/scripted_modem.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"

namespace velmora::sms {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int kSmsInput = 30;
constexpr int kSmsOutput = 31;
constexpr std::string_view kAbonent = "+79161234567";

// Whether the modem was given a message of this text, as tshark reads it.
bool Submitted(const ScriptedModem& modem, std::string_view text) {
    return WaitUntil([&] {
        const std::vector<std::string> pdus = modem.Submitted();
        return std::ranges::any_of(pdus, [&](const std::string& pdu) {
            return Tshark(pdu.substr(2), true).find("SMS text: " + std::string{text} + "\n") != std::string::npos;
        });
    });
}

NodeConfig TaskConfig() {
    NodeConfig config;
    config.AddTask(kSmsInput, TaskGroup::Input);
    config.AddTask(kSmsOutput, TaskGroup::Output);
    return config;
}

std::vector<DeviceRow> ClientChain(const ScriptedModem& modem) {
    return {{kHwSerialPort, modem.Path(), "FirstByteTimeout=500\r\nLastByteTimeout=30\r\nScanDelay=20"},
            {61, 0, "SmsLength=30"},
            {63, kAbonent},
            {1711, 0, "Password=se cret\r\nTimeSync=0"}};
}

TEST(SmsIo, AbonentValuesAndTextsReachPointsAndOutputsLeaveAsMessages) {
    ScriptedModem modem;
    NodeConfig config = TaskConfig();
    const std::vector<DeviceRow> client = ClientChain(modem);
    const auto under = [&](std::vector<DeviceRow> more) {
        std::vector<DeviceRow> chain = client;
        chain.insert(chain.end(), more.begin(), more.end());
        return chain;
    };
    const PointRecord& level = config.AddInput("Level", TBasicType::Lreal, config.AddChain(under({{1721}, {1012, 5}})));
    const PointRecord& alarm =
        config.AddInput("Alarm", TBasicType::Bool, config.AddChain(under({{1723, 1}, {1004, "ALARM"}})));
    const PointRecord& setpoint =
        config.AddOutput("Setpoint", TBasicType::Lreal, config.AddChain(under({{1721}, {1014, 7}})));
    const PointRecord& other =
        config.AddOutput("Other", TBasicType::Lreal, config.AddChain(under({{1721}, {1014, 8}})));
    const PointRecord& stopped =
        config.AddOutput("Stopped", TBasicType::Bool, config.AddChain(under({{1723, 2}, {1004, "Pump stopped"}})));
    const PointRecord& online = config.AddDiagnostic("Online", config.AddChain(client));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};
    node.SetLogLevel(kSmsInput, kLogDump);
    node.SetLogLevel(kSmsOutput, kLogDump);

    EXPECT_TRUE(node.WaitForValue(online, 1)) << node.Journal();
    EXPECT_TRUE(Submitted(modem, "M:1 Q:1")) << "a new abonent is asked for everything";

    modem.Deliver(DeliverPdu(kAbonent, "M:1 V:5:2.5 V:2000:1"));
    EXPECT_TRUE(node.WaitForValue(level, 2.5)) << node.Journal();
    EXPECT_TRUE(node.WaitForGood(level));
    EXPECT_TRUE(node.WaitForJournal("SMS: VALUE command, param 2000 invalid, command ignored"));
    modem.Deliver(DeliverPdu("+70000000000", "M:1 V:5:9"));
    modem.Deliver(DeliverPdu(kAbonent, "alarm"));
    EXPECT_TRUE(node.WaitForValue(alarm, 1));
    EXPECT_TRUE(node.WaitForJournal("SMS: Ignored SMS from \"+70000000000\""));
    EXPECT_EQ(node.Value(level), 2.5);

    node.Write(setpoint, 42);
    node.Write(other, 12.5);
    EXPECT_TRUE(Submitted(modem, "M:1 P:\"se cret\" W:7:42")) << node.Journal();
    EXPECT_TRUE(Submitted(modem, "M:1 P:\"se cret\" W:8:12.5")) << "30 characters at most, each with the password";
    node.Write(stopped, 1);
    EXPECT_TRUE(Submitted(modem, "Pump stopped"));
    EXPECT_TRUE(node.WaitForValue(stopped, 0)) << "so that the next 1 sends it again";
    EXPECT_THAT(node.Journal(), HasSubstr("P:***"));
    EXPECT_THAT(node.Journal(), Not(HasSubstr("se cret")));

    modem.Silence(true);
    EXPECT_TRUE(node.WaitForValue(online, 0));
    EXPECT_TRUE(node.WaitForStatus(level, PointStatus::IoError));
    EXPECT_EQ(node.Stop(), 0);
}

TEST(SmsIo, AWriteTooLongForAnyMessageIsNotTakenAsSent) {
    ScriptedModem modem;
    NodeConfig config = TaskConfig();
    std::vector<DeviceRow> chain = ClientChain(modem);
    chain.push_back({1721});
    const auto output = [&](std::string_view name, int parameter) -> const PointRecord& {
        chain.push_back({1014, parameter});
        const PointRecord& point = config.AddOutput(name, TBasicType::Lreal, config.AddChain(chain));
        chain.pop_back();
        return point;
    };
    const PointRecord& wide = output("Wide", 1000);
    const PointRecord& setpoint = output("Setpoint", 8);
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    node.Write(wide, -0.000123456);
    node.Write(setpoint, 12.5);
    EXPECT_TRUE(Submitted(modem, "M:1 P:\"se cret\" W:8:12.5")) << node.Journal();
    EXPECT_TRUE(node.WaitForStatus(wide, PointStatus::IoError)) << "its write never left";
    EXPECT_TRUE(node.IsGood(setpoint));
    node.SetLogLevel(kSmsInput, kLogInfo);
    EXPECT_TRUE(node.WaitForJournal("smsio: Log level changed to 7"));
    EXPECT_EQ(node.Stop(), 0);
    EXPECT_THAT(node.Journal(), HasSubstr("smsio: Terminating by STOP event\n"));
}

TEST(SmsIo, UsageGivesTheTitleAndVersionOfTheProgram) {
    EXPECT_THAT(RunProgram({"smsio", "-?"}).errors,
                testing::StartsWith("Velmora-4 Runtime SMS I/O Task.\nVersion 4.0.27.18\n\nUsage: smsio -A number"));
}

}  // namespace
}  // namespace velmora::sms
