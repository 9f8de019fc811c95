// alarmcidio on a running node: a receiver on a pty sends literal Contact ID messages, and points follow.
#include <gmock/gmock.h>

#include "runtime/io/frame/chain_matcher.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/scripted_pty.h"

namespace velmora::alarmcid {
namespace {

constexpr int kAlarmcidInput = 78;

// "P", the digits, their checksum and CR LF.
std::string Message(std::string_view digits) {
    std::string message = "P" + std::string{digits};
    unsigned sum = 0;
    for (const char c : message) sum ^= static_cast<unsigned char>(c);
    return message + StrPrintf("%02X\r\n", sum);
}

TEST(AlarmcidIo, EventsReachThePointsOfTheirZoneAndSilenceMarksThemFaulty) {
    Pty receiver;
    NodeConfig config;
    config.AddTask(kAlarmcidInput, TaskGroup::Input);
    const DeviceRow port{kHwSerialPort, receiver.Path(), "FirstByteTimeout=1500\r\nLastByteTimeout=20"};
    const DeviceRow panel{2911, 1, "OfflineFilter=1"};
    const auto event = [&](int group, int zone, int code) -> DeviceRecord& {
        DeviceRecord& row = config.AddChain({port, panel, {2902, group}, {2903, zone}, {2904, code}});
        row.ioType = IoType::Input;
        return row;
    };
    const PointRecord& fire = config.AddInput("Fire", TBasicType::Dint, event(2, 5, 13));
    const PointRecord& any = config.AddInput("Any", TBasicType::Dint, event(2, 5, 0));
    const PointRecord& other = config.AddInput("Other", TBasicType::Dint, event(2, 6, 13));
    const PointRecord& wrong = config.AddInput("Wrong", TBasicType::Dint, event(100, 6, 13));
    const PointRecord& online = config.AddDiagnostic(
        "Online",
        config.Get<DeviceRecord>(
            config
                .Get<DeviceRecord>(config.Get<DeviceRecord>(config.Get<DeviceRecord>(fire.deviceNo).parentNo).parentNo)
                .parentNo));
    TestNode node{config, {.environment = {"VELMORA_RETRY_MS=50"}}};

    EXPECT_TRUE(node.WaitForStatus(wrong, PointStatus::ConfigError));
    EXPECT_TRUE(node.WaitForJournal("disabled: 100 - invalid group number"));
    EXPECT_TRUE(node.WaitForStatus(fire, PointStatus::IoError)) << "no event yet";

    receiver.Write(Message("401302005"));
    EXPECT_EQ(receiver.ReadText(4), "PA\r\n") << node.Journal();
    EXPECT_TRUE(node.WaitForValue(fire, 1)) << node.Journal();
    EXPECT_TRUE(node.WaitForValue(any, 4013));
    EXPECT_TRUE(node.WaitForValue(online, 1));
    EXPECT_TRUE(node.IsGood(fire));
    EXPECT_TRUE(node.Status(other).Has(PointStatus::IoError));

    receiver.Write("P40130200599\r\n");  // a checksum that fails
    EXPECT_EQ(receiver.ReadText(4, std::chrono::milliseconds{500}), "");
    receiver.Write(Message("301302005"));
    EXPECT_EQ(receiver.ReadText(4), "PA\r\n");
    EXPECT_TRUE(node.WaitForValue(fire, 0)) << "restored";
    EXPECT_TRUE(node.WaitForValue(any, 3013));

    node.SetLogLevel(kAlarmcidInput, kLogInfo);
    EXPECT_TRUE(node.WaitForJournal("alarmcidio: LogLevel changed to 7"));
    node.Signal(kAlarmcidInput, TaskEvt::LogCfg);
    EXPECT_TRUE(node.WaitForJournal("  Device 1: type RS-202TD, state ONLINE"));
    EXPECT_TRUE(node.WaitForValue(online, 0)) << "silent for longer than FirstByteTimeout";
    EXPECT_TRUE(node.WaitForStatus(fire, PointStatus::IoError));
    EXPECT_EQ(node.Value(fire), 0) << "keeps its last value";

    receiver.Write(Message("160201000"));  // a test report brings it back
    EXPECT_TRUE(node.WaitForValue(online, 1));
    EXPECT_TRUE(WaitUntil([&] { return node.IsGood(fire); }));
    EXPECT_EQ(node.Stop(), 0);
}

TEST(AlarmcidIo, AReloadKeepsAnEventOnlyForItsOwnPanel) {
    Pty first, second;
    NodeConfig config;
    config.AddTask(kAlarmcidInput, TaskGroup::Input);
    const auto event = [&](const Pty& receiver) -> DeviceRecord& {
        DeviceRecord& row = config.AddChain(
            {{kHwSerialPort, receiver.Path(), "LastByteTimeout=20"}, {2911, 1}, {2902, 2}, {2903, 5}, {2904, 13}});
        row.ioType = IoType::Input;
        return row;
    };
    const PointRecord& alarmed = config.AddInput("Alarmed", TBasicType::Dint, event(first));
    const PointRecord& quiet = config.AddInput("Quiet", TBasicType::Dint, event(second));
    TestNode node{config, {.taskArguments = {{kAlarmcidInput, "-g 7"}}, .environment = {"VELMORA_RETRY_MS=50"}}};
    // A port drops what came before it opened, and a busy machine may open it only after the node is ready.
    for (const Pty* receiver : {&first, &second}) {
        ASSERT_TRUE(node.WaitForJournal(receiver->Path() + ": Port opened")) << node.Journal();
    }
    first.Write(Message("401302005"));
    EXPECT_EQ(first.ReadText(4), "PA\r\n") << node.Journal();
    ASSERT_TRUE(node.WaitForValue(alarmed, 1));

    config.AddPoint("Extra", TBasicType::Dint);  // a change, or there is nothing to reload
    node.Reload(config);
    EXPECT_TRUE(node.WaitForJournal("already opened"));
    node.WaitCycles(3);
    EXPECT_TRUE(node.IsGood(alarmed)) << "its value and validity carry over";
    EXPECT_EQ(node.Value(alarmed), 1);
    EXPECT_TRUE(node.Status(quiet).Has(PointStatus::IoError)) << "another panel's event is not this one's";
    EXPECT_EQ(node.Value(quiet), 0);
    EXPECT_EQ(node.Stop(), 0);
}

TEST(AlarmcidIo, UsageGivesTheTitleAndVersionOfTheProgram) {
    EXPECT_THAT(
        RunProgram({"alarmcidio", "-?"}).errors,
        testing::StartsWith("Velmora-4 Runtime Contact ID I/O Task.\nVersion 4.0.20.3\n\nUsage: alarmcidio -A number"));
}

}  // namespace
}  // namespace velmora::alarmcid
