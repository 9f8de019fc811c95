// snmpio on a running node against a real snmpd: from the agent to points, and back with SET.
#include <gmock/gmock.h>

#include "drivers/field/snmpclient/tests/snmp_peer.h"
#include "runtime/io/frame/chain_matcher.h"
#include "runtime/io/snmpio/variable_value.h"
#include "tests/support/node/test_node.h"

namespace velmora::snmp {
namespace {

constexpr int kSnmpInput = 51;
constexpr int kSnmpOutput = 69;
constexpr std::string_view kAgentOptions =
    "Port=16161\r\nReadCommunity=tarnel\r\nWriteCommunity=goswind\r\nReadTimeout=200\r\nRetryCount=1\r\nScanDelay="
    "20\r\n"
    "OfflineFilter=3";
constexpr std::string_view kCommand = "1.3.6.1.4.1.318.1.1.1.6.2.1.0";

TEST(SnmpIo, AgentValuesReachPointsAndOutputsAreSet) {
    SnmpPeer agent{{.root = "1.3.6.1.4.1.318", .values = R"({"1.3.6.1.4.1.318.1.1.1.6.2.1.0": ["integer", "1"]})"}};
    NodeConfig config;
    config.AddTask(kSnmpInput, TaskGroup::Input);
    config.AddTask(kSnmpOutput, TaskGroup::Output);
    const DeviceRow network{kHwNetwork};
    const DeviceRow host{kHwAgent, "127.0.0.1", kAgentOptions};
    const auto variable = [&](int kind, std::string_view oid) -> DeviceRecord& {
        return config.AddChain({network, host, {kind, oid}});
    };
    PointRecord& upTime = config.AddInput("UpTime", TBasicType::Lreal, variable(kKindTimeTicks, "1.3.6.1.2.1.1.3.0"));
    upTime.euMax = 1e12;  // milliseconds
    const PointRecord& letter = config.AddInput(
        "Letter", TBasicType::Dint, config.AddDevice(variable(kKindDisplayString, "1.3.6.1.2.1.1.5.0"), {kHwByte, 0}));
    const PointRecord& wrong = config.AddInput("Wrong", TBasicType::Dint, variable(kKindInteger, "1.3.6.1.2.1.1.5.0"));
    const PointRecord& command = config.AddOutput("Command", TBasicType::Dint, variable(kKindInteger, kCommand));
    const PointRecord& online =
        config.AddDiagnostic("Online", config.Get<DeviceRecord>(config.Get<DeviceRecord>(upTime.deviceNo).parentNo));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};
    node.SetLogLevel(kSnmpInput, kLogInfo);

    ASSERT_TRUE(node.WaitForGood(upTime)) << node.Journal();
    EXPECT_GT(node.Value(upTime), 0);
    EXPECT_TRUE(node.WaitForValue(online, 1));
    const std::string name = agent.Get("1.3.6.1.2.1.1.5.0");
    EXPECT_TRUE(node.WaitForValue(letter, static_cast<unsigned char>(name.at(1)))) << name;
    EXPECT_TRUE(node.WaitForStatus(wrong, PointStatus::IoError)) << "a string where an INTEGER was expected";

    node.Write(command, 2);
    EXPECT_TRUE(WaitUntil([&] { return agent.Get(kCommand) == "2"; })) << node.Journal();
    EXPECT_TRUE(node.IsGood(command));

    agent.Stop();
    EXPECT_TRUE(node.WaitForStatus(upTime, PointStatus::IoError));
    EXPECT_TRUE(node.WaitForValue(online, 0));
    EXPECT_TRUE(node.WaitForJournal("127.0.0.1: Device data is invalid")) << node.Journal();
    node.Write(command, 3);
    EXPECT_TRUE(node.WaitForStatus(command, PointStatus::IoError)) << "a SET that nobody answers";
    agent.Start();
    EXPECT_TRUE(node.WaitForGood(upTime));
    EXPECT_TRUE(node.WaitForValue(online, 1));
    node.WaitCycles(3);
    EXPECT_TRUE(node.Status(command).Has(PointStatus::IoError)) << "the agent never took 3, and it is not sent again";
    EXPECT_EQ(agent.Get(kCommand), "2");
    node.Write(command, 4);
    EXPECT_TRUE(WaitUntil([&] { return agent.Get(kCommand) == "4"; })) << node.Journal();
    EXPECT_TRUE(WaitUntil([&] { return node.IsGood(command); }));

    node.Signal(kSnmpInput, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("  Options: ReadCommunity=***, WriteCommunity=***"));
    EXPECT_THAT(node.Journal(), testing::Not(testing::HasSubstr("goswind")));
    EXPECT_EQ(node.Stop(), 0);
}

}  // namespace
}  // namespace velmora::snmp
