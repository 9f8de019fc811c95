// kmunitio on a running node, against a bus unit scripted on two ptys whose frames are written out. The line serves
// one card a group (CardsOnPipe=1), so that every group of a frame is one line below.
#include <gmock/gmock.h>

#include "tests/support/hex_bytes.h"
#include "tests/support/node/test_node.h"
#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using enum TBasicType;

constexpr int kKmunitIn = 5;
constexpr int kKmunitOut = 6;
constexpr int kSerialPort = 2;
constexpr int kUnit = 408;
constexpr int kKm22 = 411;
constexpr int kKm42 = 421;
constexpr int kKm40 = 423;
constexpr int kChannel = 1000;

// Unit 1: every slot asked for its card type.
constexpr std::string_view kGetId =
    "1100 1154 1100 1100 1100 1100 1100 1100 1100"
    "1200 1254 1200 1200 1200 1200 1200 1200 1200"
    "1300 1354 1300 1300 1300 1300 1300 1300 1300"
    "1400 1454 1400 1400 1400 1400 1400 1400 1400"
    "1500 1554 1500 1500 1500 1500 1500 1500 1500"
    "1600 1654 1600 1600 1600 1600 1600 1600 1600"
    "1700 1754 1700 1700 1700 1700 1700 1700 1700"
    "1800 1854 1800 1800 1800 1800 1800 1800 1800"
    "1900 1954 1900 1900 1900 1900 1900 1900 1900"
    "1A00 1A54 1A00 1A00 1A00 1A00 1A00 1A00 1A00"
    "1B00 1B54 1B00 1B00 1B00 1B00 1B00 1B00 1B00"
    "1C00 1C54 1C00 1C00 1C00 1C00 1C00 1C00 1C00"
    "1D00 1D54 1D00 1D00 1D00 1D00 1D00 1D00 1D00"
    "1E00 1E54 1E00 1E00 1E00 1E00 1E00 1E00 1E00"
    "1F00 1F54 1F00 1F00 1F00 1F00 1F00 1F00 1F00";
// A KM-42 in slot 1, a KM-40 in slot 2, another KM-42 in slot 3; the other slots are empty.
constexpr std::string_view kCards =
    "01 00 54 55 55 42 42 00 00"
    "02 00 54 55 55 40 40 00 00"
    "03 00 54 55 55 42 42 00 00"
    "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"
    "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"
    "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
// The input register of both KM-42.
constexpr std::string_view kRead =
    "1100 1104 1100 1100 1100 1100 1100 1100 1100"
    "1300 1304 1300 1300 1300 1300 1300 1300 1300";
constexpr std::string_view kInputs =
    "01 00 04 55 55 00 00 05 05"  // bits 0 and 2
    "03 00 04 55 55 00 00 01 01";
// The output register of the KM-40, all off and then with its first output on.
constexpr std::string_view kWriteOff = "1200 1218 1255 1255 1200 1200 1200 1200 1200";
constexpr std::string_view kWrittenOff = "02 00 18 55 55 00 00 00 00";
constexpr std::string_view kWriteOn = "1200 1218 1255 1255 1200 1200 1201 1201 1200";
constexpr std::string_view kWrittenOn = "02 00 18 55 55 00 00 01 01";

void Script(ScriptedPty& unit) {
    unit.On(Hex(kGetId), Hex(kCards));
    unit.On(Hex(kRead), Hex(kInputs));
    unit.On(Hex(kWriteOff), Hex(kWrittenOff));
    unit.On(Hex(kWriteOn), Hex(kWrittenOn));
}

void Silence(ScriptedPty& unit) {
    unit.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
}

class Kmunitio : public testing::Test {
protected:
    Kmunitio() {
        config.AddTask(kKmunitIn, TaskGroup::Input);
        config.AddTask(kKmunitOut, TaskGroup::Output);
        Script(first);
        Script(second);
    }

    DeviceRecord& Unit(std::string_view ports, std::string_view options = "CardsOnPipe=1") {
        DeviceRecord& line = config.AddChain({{kSerialPort, ports, options}});
        return config.AddDevice(line, {kUnit, 1});
    }

    DeviceRecord& Channel(DeviceRecord& card, int number, IoType direction) {
        DeviceRecord& channel = config.AddDevice(card, {kChannel, number});
        channel.ioType = direction;
        return channel;
    }

    TestNode& Start() {
        return node.emplace(config, TestNodeOptions{.taskArguments = {{kKmunitIn, "-g 7"}, {kKmunitOut, "-g 7"}}});
    }

    std::size_t Times(const ScriptedPty& unit, std::string_view frame) const { return unit.TimesReceived(Hex(frame)); }

    ScriptedPty first;
    ScriptedPty second;
    NodeConfig config;
    std::optional<TestNode> node;
};

TEST_F(Kmunitio, InputsOutputsAndAWrongCardOverTheFirstPathAndThenTheSecond) {
    DeviceRecord& unit = Unit(first.Path() + " " + second.Path());
    DeviceRecord& inputs = config.AddDevice(unit, {kKm42, 1});
    const PointRecord& bit1 = config.AddInput("Bit1", Dint, Channel(inputs, 1, IoType::Input));
    const PointRecord& bit2 = config.AddInput("Bit2", Dint, Channel(inputs, 2, IoType::Input));
    const PointRecord& bit3 = config.AddInput("Bit3", Dint, Channel(inputs, 3, IoType::Input));
    DeviceRecord& outputs = config.AddDevice(unit, {kKm40, 2});
    const PointRecord& out1 = config.AddOutput("Out1", Dint, Channel(outputs, 1, IoType::Output));
    DeviceRecord& wrong = config.AddDevice(unit, {kKm22, 3});
    const PointRecord& wrongInput = config.AddInput("Wrong", Dint, Channel(wrong, 1, IoType::Input));
    const PointRecord& wrongCard = config.AddDiagnostic("WrongCard", wrong);
    const PointRecord& online = config.AddDiagnostic("Online", unit);
    TestNode& running = Start();

    ASSERT_TRUE(running.WaitForValue(bit1, 1)) << running.Journal();
    EXPECT_TRUE(running.IsGood(bit1));
    EXPECT_EQ(running.Value(bit2), 0);
    EXPECT_EQ(running.Value(bit3), 1);
    EXPECT_TRUE(running.WaitForValue(online, 1));
    EXPECT_TRUE(running.WaitForStatus(wrongInput, PointStatus::IoError)) << "a KM-42 sits where a KM-22 should";
    EXPECT_EQ(running.Value(wrongCard), 0);
    EXPECT_TRUE(WaitUntil([&] { return Times(first, kWriteOff) > 0; })) << "every output sent at the start";

    running.Write(out1, 1);
    EXPECT_TRUE(WaitUntil([&] { return Times(first, kWriteOn) > 0; })) << running.Journal();
    EXPECT_TRUE(running.WaitForGood(out1));
    EXPECT_EQ(Times(second, kGetId), 0U) << "the spare path rests";

    running.Signal(kKmunitIn, TaskEvt::LogCfg);
    EXPECT_TRUE(running.WaitForJournal("    Card 01: KM-42, input channels 14, output channels 0, state UP"));
    EXPECT_TRUE(running.WaitForJournal("    Card 03: KM-22, input channels 8, output channels 2, state DOWN"));
    EXPECT_TRUE(running.WaitForJournal(
        StrPrintf("  Point %d: output, device 1, card 02 (KM-40), channel 1, value 1", out1.pointNo)));
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("  Point %d: diagnostic, device 1, value 1", online.pointNo)));

    Silence(first);
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Device 1 switched to line %s", second.Path())));
    const std::size_t asked = Times(second, kWriteOn);
    EXPECT_TRUE(WaitUntil([&] { return Times(second, kWriteOn) > asked + 2; })) << "the outputs go on";
    EXPECT_TRUE(running.IsGood(bit1));
    EXPECT_EQ(running.Value(online), 1);
}

TEST_F(Kmunitio, ASilentUnitMarksItsPointsAndComesBack) {
    DeviceRecord& unit = Unit(first.Path());
    const PointRecord& bit1 =
        config.AddInput("Bit1", Dint, Channel(config.AddDevice(unit, {kKm42, 1}), 1, IoType::Input));
    const PointRecord& online = config.AddDiagnostic("Online", unit);
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForValue(bit1, 1)) << running.Journal();

    Silence(first);
    EXPECT_TRUE(running.WaitForStatus(bit1, PointStatus::IoError));
    EXPECT_TRUE(running.WaitForValue(online, 0));
    Script(first);
    first.SetResponder({});
    EXPECT_TRUE(running.WaitForGood(bit1));
    EXPECT_TRUE(running.WaitForValue(online, 1));
}

TEST_F(Kmunitio, AnOutputChangedWhileTheUnitIsAwayReachesItOnceItIsBack) {
    DeviceRecord& line = config.AddChain({{kSerialPort, first.Path(), "CardsOnPipe=1"}});
    DeviceRecord& unit = config.AddDevice(line, {kUnit, 1, "ForceWrite=0"});
    const PointRecord& bit1 =
        config.AddInput("Bit1", Dint, Channel(config.AddDevice(unit, {kKm42, 1}), 1, IoType::Input));
    const PointRecord& out1 =
        config.AddOutput("Out1", Dint, Channel(config.AddDevice(unit, {kKm40, 2}), 1, IoType::Output));
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForValue(bit1, 1)) << running.Journal();

    Silence(first);
    ASSERT_TRUE(running.WaitForStatus(out1, PointStatus::IoError));
    running.Write(out1, 1);
    running.WaitCycles(2);
    Script(first);
    first.SetResponder({});
    EXPECT_TRUE(running.WaitForGood(bit1));
    EXPECT_TRUE(WaitUntil([&] { return Times(first, kWriteOn) > 0; })) << "without ForceWrite only the change goes";
    EXPECT_TRUE(running.WaitForGood(out1));
}

TEST_F(Kmunitio, FaultyRowsAndSharedPortsAreRefusedWithTheirReason) {
    DeviceRecord& unit = Unit(first.Path());
    const PointRecord& slot =
        config.AddInput("Slot", Dint, Channel(config.AddDevice(unit, {kKm22, 16}), 1, IoType::Input));
    const PointRecord& channel =
        config.AddInput("Channel", Dint, Channel(config.AddDevice(unit, {kKm22, 2}), 9, IoType::Input));
    const PointRecord& type =
        config.AddInput("Type", Dint, Channel(config.AddDevice(unit, {417, 4}), 1, IoType::Input));
    DeviceRecord& shared = Unit(second.Path() + "," + first.Path());
    const PointRecord& sharing = config.AddDiagnostic("Sharing", shared);
    TestNode& running = Start();
    EXPECT_TRUE(running.WaitForStatus(slot, PointStatus::ConfigError)) << running.Journal();
    EXPECT_TRUE(running.WaitForStatus(channel, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(type, PointStatus::ConfigError));
    EXPECT_TRUE(running.WaitForStatus(sharing, PointStatus::ConfigError));
    const std::string journal = running.Journal();
    EXPECT_THAT(journal, HasSubstr("16 - invalid card number"));
    EXPECT_THAT(journal, HasSubstr("9 - invalid channel number"));
    EXPECT_THAT(journal, HasSubstr("417 - unknown card type"));
    EXPECT_THAT(journal, HasSubstr(StrPrintf("Point %d ignored: linked device", slot.pointNo)));
    EXPECT_THAT(journal, HasSubstr("due to the lines name intersection"));
    EXPECT_EQ(Times(first, kGetId), 0U) << "neither line is opened";
}

TEST_F(Kmunitio, AReloadKeepsTheLineAndReleasesARemovedUnit) {
    DeviceRecord& line = config.AddChain({{kSerialPort, first.Path(), "CardsOnPipe=1"}});
    DeviceRecord& unit = config.AddDevice(line, {kUnit, 1});
    const PointRecord& bit1 =
        config.AddInput("Bit1", Dint, Channel(config.AddDevice(unit, {kKm42, 1}), 1, IoType::Input));
    DeviceRecord& silent = config.AddDevice(line, {kUnit, 2});
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForValue(bit1, 1)) << running.Journal();
    const Bytes askSilent = Hex("2100 2154 2100 2100 2100 2100 2100 2100 2100 2200 2254");
    ASSERT_TRUE(WaitUntil([&] { return first.TimesReceived(askSilent) > 0; }));

    // A reload that keeps both units must not count them in a second time, or the unit removed next stays polled.
    line.options = "CardsOnPipe=1\nScanDelay=20";
    running.Reload(config);
    ASSERT_TRUE(running.WaitForJournal(StrPrintf("Device 2 on line %s already exists", first.Path())));
    silent.nodeNo = 0;
    running.Reload(config);
    EXPECT_TRUE(running.WaitForJournal(StrPrintf("Device 2 on line %s is deleted", first.Path())));
    EXPECT_THAT(running.Journal(), HasSubstr(StrPrintf("Line %s already opened", first.Path())));
    const std::size_t asked = first.TimesReceived(askSilent);
    const std::size_t readsBefore = Times(first, kRead);
    EXPECT_TRUE(WaitUntil([&] { return Times(first, kRead) > readsBefore + 5; }));
    EXPECT_LE(first.TimesReceived(askSilent), asked + 1) << "the removed unit is polled no more";
    EXPECT_TRUE(running.WaitForGood(bit1));
}

TEST_F(Kmunitio, AProbeBesideTheTaskOnlyAttachesAndLeavesTheOutputsAlone) {
    DeviceRecord& unit = Unit(first.Path());
    const PointRecord& bit1 =
        config.AddInput("Bit1", Dint, Channel(config.AddDevice(unit, {kKm42, 1}), 1, IoType::Input));
    const PointRecord& out1 =
        config.AddOutput("Out1", Dint, Channel(config.AddDevice(unit, {kKm40, 2}), 1, IoType::Output));
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForValue(bit1, 1)) << running.Journal();
    running.Write(out1, 1);
    ASSERT_TRUE(WaitUntil([&] { return Times(first, kWriteOn) > 0; }));
    ASSERT_EQ(running.AdmId(), 1) << "the probe opens its lines in runtime 1";

    const ChildProcess probe{{"kmunitprobe"}};
    ASSERT_TRUE(Shows(probe, first.Path() + "\n", "Line " + first.Path() + " is opened\n"));
    EXPECT_TRUE(Shows(probe, "p", "Status:      WORKING\nBaudRate:    115200\nCardsOnPipe: 1\n"));
    EXPECT_TRUE(Shows(probe, "", "Device  1:   WORKING\n")) << "the task's unit";
    EXPECT_TRUE(Eventually(probe, "c\n2\n", "WR Status: WORKING\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);

    const std::size_t written = Times(first, kWriteOn);
    EXPECT_TRUE(WaitUntil([&] { return Times(first, kWriteOn) > written + 3; })) << "the task's outputs go on";
    EXPECT_TRUE(running.IsGood(bit1));
    EXPECT_TRUE(running.IsGood(out1));
}

TEST_F(Kmunitio, ABadOrCutAnswerNeverGivesAWrongValueAndTheUnitRecovers) {
    DeviceRecord& unit = Unit(first.Path());
    DeviceRecord& card = config.AddDevice(unit, {kKm42, 1});
    const PointRecord& bit1 = config.AddInput("Bit1", Dint, Channel(card, 1, IoType::Input));
    const PointRecord& bit2 = config.AddInput("Bit2", Dint, Channel(card, 2, IoType::Input));
    const PointRecord& online = config.AddDiagnostic("Online", unit);
    TestNode& running = Start();
    ASSERT_TRUE(running.WaitForValue(bit1, 1)) << running.Journal();

    struct Case {
        std::string_view answer;
        std::string_view what;
    };
    const Case cases[] = {
        {"01 00 04 55 55 00 00 07 05  03 00 04 55 55 00 00 01 01", "the copies of a register differ"},
        {"01 00 04 55 55 00 00 07 07  03 00 04 55 55 00 00 01", "the answer is cut short"},
    };
    for (const Case& c : cases) {
        first.On(Hex(kRead), Hex(c.answer));
        EXPECT_TRUE(running.WaitForStatus(bit1, PointStatus::IoError)) << c.what;
        EXPECT_EQ(running.Value(bit2), 0) << c.what;
        first.On(Hex(kRead), Hex(kInputs));
        EXPECT_TRUE(running.WaitForGood(bit1)) << c.what;
        EXPECT_TRUE(running.WaitForValue(online, 1)) << c.what;
        EXPECT_EQ(running.Value(bit2), 0) << c.what;
    }
}

}  // namespace
}  // namespace velmora
