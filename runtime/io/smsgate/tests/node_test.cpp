// smsgate on a running node with a scripted modem: an abonent's queries, writes and texts, with and without the
// password, and the node's values going out as value tokens.
#include <gmock/gmock.h>

#include <csignal>
#include <memory>

#include "drivers/field/sms/tests/scripted_modem.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"

namespace velmora::sms {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr int kQueueBroker = 2;
constexpr int kControlManager = 57;
constexpr int kSmsGate = 32;
constexpr std::string_view kAbonent = "+79161234567";

// How many messages of this text the modem was given.
int SubmittedCount(const ScriptedModem& modem, std::string_view text) {
    const std::vector<std::string> pdus = modem.Submitted();
    return static_cast<int>(std::ranges::count_if(pdus, [&](const std::string& pdu) {
        return Tshark(pdu.substr(2), true).find("SMS text: " + std::string{text} + "\n") != std::string::npos;
    }));
}

bool Submitted(const ScriptedModem& modem, std::string_view text, int times = 1) {
    return WaitUntil([&] { return SubmittedCount(modem, text) >= times; });
}

NodeConfig GateConfig() {
    NodeConfig config;
    config.AddTask(kControlManager, TaskGroup::Begin);
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kSmsGate, TaskGroup::Serv);
    return config;
}

std::vector<DeviceRow> ServerChain(const ScriptedModem& modem, std::string_view modemOptions = {}) {
    return {{kHwSerialPort, modem.Path(), "FirstByteTimeout=500\r\nLastByteTimeout=30\r\nScanDelay=20"},
            {61, 0, modemOptions},
            {63, kAbonent},
            {1712, 0, "Password=se cret"}};
}

DeviceRecord& AddItem(NodeConfig& config, std::vector<DeviceRow> chain, DeviceRow group, DeviceRow item) {
    chain.push_back(group);
    chain.push_back(item);
    return config.AddChain(chain, DeviceGroup::DataServer);
}

TEST(SmsGate, AbonentsQueryWriteAndCommandByTextOnlyWithThePassword) {
    ScriptedModem modem;
    NodeConfig config = GateConfig();
    const std::vector<DeviceRow> server = ServerChain(modem);
    const auto item = [&](DeviceRow group, DeviceRow last) -> DeviceRecord& {
        return AddItem(config, server, group, last);
    };
    PointRecord& level = config.AddPoint("Level", TBasicType::Lreal);
    NodeConfig::Publish(level, item({1721}, {1012, 5}));
    const PointRecord& valve = config.AddInput("Valve", TBasicType::Lreal, item({1721}, {1014, 7}));
    const PointRecord& open = config.AddInput("Open", TBasicType::Bool, item({1723, 1}, {1004, "OPEN"}));
    PointRecord& fire = config.AddPoint("Fire", TBasicType::Bool);
    NodeConfig::Publish(fire, item({1723, 2}, {1004, "Fire in hall 2"}));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};
    node.SetLogLevel(kSmsGate, kLogDump);
    node.Write(level, 12.5);

    modem.Deliver(DeliverPdu(kAbonent, "M:1 P:\"se cret\" W:7:3.5 Q:1"));
    EXPECT_TRUE(node.WaitForValue(valve, 3.5)) << node.Journal();
    EXPECT_TRUE(Submitted(modem, "M:1 V:5:12.5")) << node.Journal();
    modem.Deliver(DeliverPdu(kAbonent, "M:1 P:wrong W:7:9.5"));
    EXPECT_TRUE(node.WaitForJournal("WRITE command invalid password, command ignored")) << node.Journal();

    // The text's command comes after the refused write, so a write that slipped through would show by now.
    modem.Deliver(DeliverPdu(kAbonent, "open"));
    EXPECT_TRUE(node.WaitForValue(open, 1)) << "a text needs no marker and no password";
    EXPECT_EQ(node.Value(valve), 3.5) << "a wrong password writes nothing";
    node.Write(fire, 1);
    EXPECT_TRUE(Submitted(modem, "Fire in hall 2"));
    modem.Deliver(DeliverPdu("+70000000000", "M:1 W:7:9"));
    EXPECT_TRUE(node.WaitForJournal("Ignored SMS from \"+70000000000\""));
    EXPECT_EQ(node.Value(valve), 3.5);

    EXPECT_THAT(node.Journal(), HasSubstr("P:***"));
    EXPECT_THAT(node.Journal(), Not(HasSubstr("se cret")));
    EXPECT_EQ(node.Stop(), 0);
}

TEST(SmsGate, AValueTooLongForAnyMessageHoldsUpNeitherTheTaskNorTheOthers) {
    ScriptedModem modem;
    NodeConfig config = GateConfig();
    const std::vector<DeviceRow> server = ServerChain(modem, "SmsLength=15");
    PointRecord& wide = config.AddPoint("Wide", TBasicType::Lreal);
    NodeConfig::Publish(wide, AddItem(config, server, {1721}, {1012, 1000}));
    PointRecord& level = config.AddPoint("Level", TBasicType::Lreal);
    NodeConfig::Publish(level, AddItem(config, server, {1721}, {1012, 5}));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    node.Write(wide, 123.456);
    node.Write(level, 1);
    EXPECT_TRUE(Submitted(modem, "M:1 V:5:1")) << node.Journal();
    node.Write(level, 2);
    EXPECT_TRUE(Submitted(modem, "M:1 V:5:2")) << node.Journal();
    EXPECT_EQ(node.Stop(), 0);
}

// A command waits for its outcome, for another node's point up to seconds; here the control manager is held still,
// which keeps it waiting as a silent peer would. The task's work goes on meanwhile: the message's query is answered.
TEST(SmsGate, ACommandWaitingForItsOutcomeHoldsUpNotTheTask) {
    ScriptedModem modem;
    NodeConfig config = GateConfig();
    const std::vector<DeviceRow> server = ServerChain(modem);
    PointRecord& level = config.AddPoint("Level", TBasicType::Lreal);
    NodeConfig::Publish(level, AddItem(config, server, {1721}, {1012, 5}));
    config.AddInput("Valve", TBasicType::Lreal, AddItem(config, server, {1721}, {1014, 7}));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};
    node.Write(level, 12.5);
    const int manager = ProgramOfHome("controlmgr", node.Home());
    ASSERT_NE(manager, 0);
    HeldProcess held{manager};
    ASSERT_TRUE(held);

    modem.Deliver(DeliverPdu(kAbonent, "M:1 P:\"se cret\" W:7:3.5 Q:1"));
    ASSERT_TRUE(node.WaitForJournal("control command SET VALUE, point 2, value 3.5, type LEVEL")) << node.Journal();
    EXPECT_TRUE(Submitted(modem, "M:1 V:5:12.5")) << node.Journal();
    // Before the command has ended in any way: the administrator ends the held control manager only later.
    for (const char* end : {"Unable to send command", "No answer from the control manager", "is not carried out"}) {
        EXPECT_THAT(node.Journal(), Not(HasSubstr(end))) << end;
    }
}

TEST(SmsGate, TheSendAllPointSendsTheTextsAgainToo) {
    ScriptedModem modem;
    NodeConfig config = GateConfig();
    const std::vector<DeviceRow> server = ServerChain(modem);
    PointRecord& sendAll = config.AddPoint("SendAll", TBasicType::Bool);
    NodeConfig::Publish(sendAll, AddItem(config, server, {1724}, {kHwParameter, 1}));
    PointRecord& fire = config.AddPoint("Fire", TBasicType::Bool);
    NodeConfig::Publish(fire, AddItem(config, server, {1723, 2}, {1004, "Fire in hall 2"}));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    node.Write(fire, 1);
    ASSERT_TRUE(Submitted(modem, "Fire in hall 2")) << node.Journal();
    node.Write(sendAll, 1);
    EXPECT_TRUE(Submitted(modem, "Fire in hall 2", 2)) << node.Journal();
    node.SetLogLevel(kSmsGate, kLogInfo);
    EXPECT_TRUE(node.WaitForJournal("smsgate: Log level changed to 7"));
    EXPECT_EQ(node.Stop(), 0);
    EXPECT_THAT(node.Journal(), HasSubstr("smsgate: Terminating by STOP event\n"));
}

TEST(SmsGate, UsageGivesTheTitleAndVersionOfTheProgram) {
    EXPECT_THAT(RunProgram({"smsgate", "-?"}).errors,
                testing::StartsWith("Velmora-4 Runtime SMS Server.\nVersion 4.0.27.20\n\nUsage: smsgate -A number"));
}

}  // namespace
}  // namespace velmora::sms
