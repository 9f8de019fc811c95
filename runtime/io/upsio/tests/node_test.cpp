// upsio on a running node: a scripted UPS on a pty and a UPS behind a real snmpd, from the wire to points and the
// node's diagnostic area, and a command back to the agent.
#include <gmock/gmock.h>

#include "drivers/field/snmpclient/tests/snmp_peer.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora::ups {
namespace {

constexpr int kUpsInput = 17;
constexpr int kUpsOutput = 68;
constexpr int kHwUps = 16;

TEST(UpsIo, SerialAndSnmpUpsReachPointsAndTheSupplyRecord) {
    ScriptedPty serialUps;
    serialUps.On("Y", "SM\r\n");
    serialUps.On("a", "3.!$%+?=#|.LQj\r\n");
    serialUps.On("Q", "88\r\n");
    serialUps.On("L", "230.4\r\n");
    serialUps.On("j", "0042:\r\n");
    SnmpPeer agent{{.root = "1.3.6.1.4.1.318",
                    .values = R"({"1.3.6.1.4.1.318.1.1.1.11.1.1.0": ["string", "01"],)"
                              R"( "1.3.6.1.4.1.318.1.1.1.3.2.1.0": ["gauge", "221"],)"
                              R"( "1.3.6.1.4.1.318.1.1.1.6.2.1.0": ["integer", "1"]})"}};

    NodeConfig config;
    config.AddTask(kUpsInput, TaskGroup::Input);
    config.AddTask(kUpsOutput, TaskGroup::Output);
    const DeviceRow port{kHwSerialPort, serialUps.Path(), "FirstByteTimeout=300\r\nLastByteTimeout=20\r\nScanDelay=10"};
    const DeviceRow serialDevice{kHwUps, 0, "OfflineFilter=1\r\nSupplyUps=1"};
    const DeviceRow network{kHwNetwork};
    const DeviceRow snmpDevice{kHwUps, "127.0.0.1",
                               "Port=16161\r\nReadComunity=tarnel\r\nWriteComunity=goswind\r\nReadTimeout=300\r\n"
                               "RetryCount=1\r\nScanDelay=20"};
    const auto parameter = [&](const DeviceRow& line, const DeviceRow& ups, int number) -> DeviceRecord& {
        return config.AddChain({line, ups, {kHwParameter, number}});
    };
    const PointRecord& state = config.AddInput("State", TBasicType::Dint, parameter(port, serialDevice, 1));
    const PointRecord& voltage = config.AddInput("Voltage", TBasicType::Lreal, parameter(port, serialDevice, 3));
    const PointRecord& alarm = config.AddInput("Alarm", TBasicType::Bool, parameter(port, serialDevice, 11));
    const PointRecord& filtered = config.AddInput("Filtered", TBasicType::Lreal, parameter(port, serialDevice, 8));
    const PointRecord& spare = config.AddInput("Spare", TBasicType::Lreal, parameter(port, serialDevice, 17));
    const PointRecord& onBattery = config.AddInput("OnBattery", TBasicType::Bool, parameter(network, snmpDevice, 10));
    const PointRecord& upsOff = config.AddOutput("UpsOff", TBasicType::Dint, parameter(network, snmpDevice, 21));
    const PointRecord& reboot = config.AddOutput("Reboot", TBasicType::Dint, parameter(port, serialDevice, 22));
    const PointRecord& online =
        config.AddDiagnostic("Online", config.Get<DeviceRecord>(config.Get<DeviceRecord>(state.deviceNo).parentNo));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    ASSERT_TRUE(node.WaitForValue(state, 1)) << node.Journal();
    EXPECT_TRUE(node.WaitForValue(voltage, 230.4));
    EXPECT_TRUE(node.WaitForValue(alarm, 1)) << "a failed battery";
    EXPECT_TRUE(node.WaitForValue(filtered, 42));
    EXPECT_TRUE(node.WaitForStatus(spare, PointStatus::IoError));
    EXPECT_TRUE(node.WaitForValue(online, 1));
    EXPECT_TRUE(node.WaitForValue(onBattery, 1)) << node.Journal();
    EXPECT_TRUE(WaitUntil([&] { return node.Shm().diagnostic->ups.inputVoltage > 230; }));
    EXPECT_TRUE(node.Shm().diagnostic->ups.status.Has(UpsStatus::Online));

    node.Write(upsOff, 2);
    EXPECT_TRUE(WaitUntil([&] { return agent.Get("1.3.6.1.4.1.318.1.1.1.6.2.1.0") == "2"; })) << node.Journal();
    EXPECT_TRUE(WaitUntil([&] { return node.IsGood(upsOff); }));
    node.Write(reboot, 1);
    EXPECT_TRUE(node.WaitForStatus(reboot, PointStatus::IoError)) << "a serial UPS takes no commands";
    node.WaitCycles(3);
    EXPECT_TRUE(node.Status(reboot).Has(PointStatus::IoError)) << "and the refusal stays until a command is taken";

    serialUps.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
    EXPECT_TRUE(node.WaitForValue(state, 0));
    EXPECT_TRUE(node.WaitForValue(online, 0));
    EXPECT_TRUE(node.WaitForStatus(voltage, PointStatus::IoError));
    EXPECT_TRUE(WaitUntil([&] { return node.Shm().diagnostic->ups.status.Has(UpsStatus::NoComm); }));

    node.Signal(kUpsInput, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("  Options: ReadComunity=***, WriteComunity=***"));
    EXPECT_EQ(node.Stop(), 0);
}

// A reload keeps a kept line's record: a UPS that has fallen silent, but is still within its offline filter, stays
// online through it.
TEST(UpsIo, AReloadKeepsTheRecordOfAKeptLine) {
    ScriptedPty serialUps;
    serialUps.On("Y", "SM\r\n");
    serialUps.On("a", "3.!$%+?=#|.LQj\r\n");
    serialUps.On("Q", "08\r\n");
    serialUps.On("L", "230.4\r\n");
    serialUps.On("j", "0042:\r\n");
    NodeConfig config;
    config.AddTask(kUpsInput, TaskGroup::Input);
    config.AddTask(kUpsOutput, TaskGroup::Output);
    const DeviceRow port{kHwSerialPort, serialUps.Path(), "FirstByteTimeout=300\r\nLastByteTimeout=20\r\nScanDelay=10"};
    const DeviceRow ups{kHwUps, 0, "OfflineFilter=100000"};
    const PointRecord& state =
        config.AddInput("State", TBasicType::Dint, config.AddChain({port, ups, {kHwParameter, 1}}));
    const PointRecord& voltage =
        config.AddInput("Voltage", TBasicType::Lreal, config.AddChain({port, ups, {kHwParameter, 3}}));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};
    ASSERT_TRUE(node.WaitForValue(state, 1)) << node.Journal();
    ASSERT_TRUE(node.WaitForValue(voltage, 230.4));

    serialUps.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
    node.SetLogLevel(kUpsInput, 10);
    ASSERT_TRUE(node.WaitForJournal(": UPS data will be invalid at ")) << "the polls are missed";
    config.AddInput("Load", TBasicType::Lreal, config.AddChain({port, ups, {kHwParameter, 5}}));
    node.Reload(config);
    node.WaitCycles(4);
    EXPECT_EQ(node.Value(state), 1) << node.Journal();
    EXPECT_TRUE(node.IsGood(state));
    node.Signal(kUpsInput, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("  Device 1: state ONLINE")) << node.Journal();
    EXPECT_EQ(node.Stop(), 0);
}

}  // namespace
}  // namespace velmora::ups
