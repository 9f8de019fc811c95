// isolinkio on a running node: a scripted station on a pty, polled into points and written from outputs.
#include <gmock/gmock.h>

#include "drivers/field/isolink/frames.h"
#include "runtime/io/frame/chain_matcher.h"
#include "runtime/io/isolinkio/isolink_io.h"
#include "tests/support/log_capture.h"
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

// Station 7 on a pty, without ForceWrite, with the input register A1 and a point that shows whether it is online.
class QuietStation : public testing::Test {
protected:
    QuietStation() {
        station.On(ReadRequest(7, "A1"), DataAnswer("A1", "1"));
        config.AddTask(70, TaskGroup::Input);
        config.AddTask(71, TaskGroup::Output);
        DeviceRecord& input = Register("A1");
        config.AddInput("In", TBasicType::Lreal, input);
        online = config.AddDiagnostic("Online", config.Get<DeviceRecord>(input.parentNo)).pointNo;
    }

    DeviceRecord& Register(std::string_view name) { return config.AddChain({port, device, {kHwParameter, name}}); }
    PointRecord& Output(std::string_view name) { return config.AddOutput(name, TBasicType::Lreal, Register(name)); }
    std::size_t Written(std::string_view name, std::string_view text) const {
        return station.TimesReceived(AsBytes(WriteRequest(7, name, text)));
    }

    ScriptedPty station;
    NodeConfig config;
    const DeviceRow port{kHwSerialPort, station.Path(), "FirstByteTimeout=100\r\nLastByteTimeout=20\r\nScanDelay=20"};
    const DeviceRow device{2301, 7, "ForceWrite=0"};
    int online = 0;
};

TEST_F(QuietStation, OutputsStartFromTheirPointsAndOnlyChangesAreWritten) {
    station.On(WriteRequest(7, "W1", "5"), "\x06");
    station.On(WriteRequest(7, "W1", "6"), "\x06");
    PointRecord& out = Output("W1");
    out.startValue = 5;
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    EXPECT_TRUE(node.WaitForValue(online, 1)) << node.Journal();
    node.WaitCycles(3);
    node.Signal(70, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("      Register W1: value 5")) << "read in at the reload";
    node.Write(out, 6);
    EXPECT_TRUE(WaitUntil([&] { return Written("W1", "6") > 0; }));
    EXPECT_EQ(Written("W1", "5"), 0) << "unchanged, so never written";
    EXPECT_EQ(node.Stop(), 0);
}

TEST_F(QuietStation, ARefusedWriteMarksOnlyItsOwnPoint) {
    station.On(WriteRequest(7, "W1", "1"), "\x15");
    station.On(WriteRequest(7, "W2", "2"), "\x06");
    const PointRecord& refused = Output("W1");
    const PointRecord& taken = Output("W2");
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};
    ASSERT_TRUE(node.WaitForValue(online, 1)) << node.Journal();

    node.Write(refused, 1);
    node.Write(taken, 2);
    EXPECT_TRUE(WaitUntil([&] { return Written("W2", "2") > 0; }))
        << "the next register is written after a NAK: " << node.Journal();
    EXPECT_TRUE(node.WaitForStatus(refused, PointStatus::IoError));
    node.WaitCycles(2);
    EXPECT_TRUE(node.IsGood(taken));
    EXPECT_EQ(node.Stop(), 0);
}

void AddOutputs(IsoStation& station, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        Output& output = station.outputs.emplace_back(Output{.value = 1, .outcome = 1});
        std::ranges::copy(name, output.name.begin());
    }
}

TEST(IsolinkIo, AWriteThatCannotBeMadeEndsTheStationsWritesForTheTurn) {
    IsoStation station;
    {
        const LogCapture quiet{kLogFatal};
        station.validity.Take(true, {"COM1"});
    }
    AddOutputs(station, {"A1", "B2", "C3"});
    std::vector<std::string> written;
    WriteOutputs(station, [&](std::string_view name, std::string_view text, int& result) {
        written.push_back(std::string{name} + "=" + std::string{text});
        const bool working = name == "A1";
        result = working ? 21 : -1;  // a NAK, then a line that has stopped
        return working ? 1 : 0;
    });
    EXPECT_THAT(written, testing::ElementsAre("A1=1", "B2=1"));
    std::vector<int> outcomes;
    for (const Output& output : station.outputs) outcomes.push_back(output.outcome);
    EXPECT_THAT(outcomes, testing::ElementsAre(21, kNotSent, 1)) << "C3 still waits, and so fails";
}

TEST(IsolinkIo, ItsUsageNamesTheInputEntryOnly) {
    const std::string usage = RunProgram({"isolinkio", "-?"}).errors;
    EXPECT_THAT(usage, testing::HasSubstr("\nUsage: isolinkio -A number [-d] [-g level] [-i number]\n"));
    EXPECT_THAT(usage, testing::HasSubstr("  -o number  Set output task ID. Default 71.\n"));
}

}  // namespace
}  // namespace velmora::isolink
