// isolinkio on a running node: a scripted station on a pty, polled into points and written from outputs.
#include <gmock/gmock.h>

#include "drivers/field/isolink/frames.h"
#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora::isolink {
namespace {

std::string DataAnswer(std::string_view part, std::string_view value) {
    const std::string body = std::string{part} + std::string{value} + kEtx;
    char bcc = 0;
    for (const char c : body) bcc ^= c;
    return kStx + body + bcc;
}

TEST(IsolinkIo, RegistersReachPointsAndOutputsAreWritten) {
    ScriptedPty station;
    station.On(ReadRequest(7, "A1"), DataAnswer("A1", "12.5"));
    station.On(ReadRequest(7, "A1B2C3"), DataAnswer("!A1B2C3", "99"));
    station.On(WriteRequest(7, "W1", "1e+06"), "\x06");
    NodeConfig config;
    config.AddTask(70, TaskGroup::Input);
    config.AddTask(71, TaskGroup::Output);
    const DeviceRow port{kHwSerialPort, station.Path(), "FirstByteTimeout=100\r\nLastByteTimeout=20\r\nScanDelay=20"};
    const DeviceRow device{2301, 7, "OfflineFilter=1"};
    const auto reg = [&](std::string_view name, IoType direction) -> DeviceRecord& {
        DeviceRecord& row = config.AddChain({port, device, {kHwParameter, name}});
        row.ioType = direction;
        return row;
    };
    const PointRecord& shortName = config.AddInput("Short", TBasicType::Lreal, reg("A1", IoType::Input));
    const PointRecord& longName = config.AddInput("Long", TBasicType::Lreal, reg("A1B2C3", IoType::Input));
    const PointRecord& wrong = config.AddInput("Wrong", TBasicType::Lreal, reg("ABC", IoType::Input));
    PointRecord& out = config.AddPoint("Out", TBasicType::Lreal);
    out.ioType = IoType::Output;
    reg("W1", IoType::Output).pointNo = out.pointNo;
    const PointRecord& online =
        config.AddDiagnostic("Online", config.Get<DeviceRecord>(config.Get<DeviceRecord>(shortName.deviceNo).parentNo));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    EXPECT_TRUE(node.WaitForStatus(wrong, PointStatus::ConfigError));
    EXPECT_TRUE(node.WaitForValue(shortName, 12.5)) << node.Journal();
    EXPECT_TRUE(node.WaitForValue(longName, 99)) << "not the register of the short name";
    EXPECT_TRUE(node.WaitForValue(online, 1));
    node.Write(out, 1e6);
    EXPECT_TRUE(WaitUntil([&] { return station.TimesReceived(AsBytes(WriteRequest(7, "W1", "1e+06"))) > 0; }))
        << node.Journal();
    station.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
    EXPECT_TRUE(node.WaitForValue(online, 0));
    EXPECT_TRUE(node.WaitForStatus(shortName, PointStatus::IoError));
    EXPECT_EQ(node.Stop(), 0);
}

TEST(IsolinkIo, WithoutForceWriteOutputsStartFromTheirPointsAndOnlyChangesAreWritten) {
    ScriptedPty station;
    station.On(ReadRequest(7, "A1"), DataAnswer("A1", "1"));
    station.On(WriteRequest(7, "W1", "5"), "\x06");
    station.On(WriteRequest(7, "W1", "6"), "\x06");
    NodeConfig config;
    config.AddTask(70, TaskGroup::Input);
    config.AddTask(71, TaskGroup::Output);
    const DeviceRow port{kHwSerialPort, station.Path(), "FirstByteTimeout=100\r\nLastByteTimeout=20\r\nScanDelay=20"};
    const DeviceRow device{2301, 7, "ForceWrite=0"};
    DeviceRecord& input = config.AddChain({port, device, {kHwParameter, "A1"}});
    input.ioType = IoType::Input;
    config.AddInput("In", TBasicType::Lreal, input);
    PointRecord& out = config.AddPoint("Out", TBasicType::Lreal);
    out.ioType = IoType::Output;
    out.startValue = 5;
    DeviceRecord& output = config.AddChain({port, device, {kHwParameter, "W1"}});
    output.ioType = IoType::Output;
    output.pointNo = out.pointNo;
    const PointRecord& online = config.AddDiagnostic("Online", config.Get<DeviceRecord>(input.parentNo));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    EXPECT_TRUE(node.WaitForValue(online, 1)) << node.Journal();
    node.WaitCycles(3);
    node.Signal(70, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("      Register W1: value 5")) << "read in at the reload";
    node.Write(out, 6);
    EXPECT_TRUE(WaitUntil([&] { return station.TimesReceived(AsBytes(WriteRequest(7, "W1", "6"))) > 0; }));
    EXPECT_EQ(station.TimesReceived(AsBytes(WriteRequest(7, "W1", "5"))), 0) << "unchanged, so never written";
    EXPECT_EQ(node.Stop(), 0);
}

}  // namespace
}  // namespace velmora::isolink
