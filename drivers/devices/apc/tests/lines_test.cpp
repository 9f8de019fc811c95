// Both kinds of line: a scripted UPS on a pty, and an SNMP agent with the UPS's objects.
#include <gtest/gtest.h>

#include <cstring>

#include "core/errors/errors.h"
#include "drivers/devices/apc/apc.h"
#include "drivers/field/snmpclient/tests/snmp_peer.h"
#include "platform/os/bytes.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

ApcLineData Copy(int line) {
    ApcLineData data;
    EXPECT_EQ(ApcGetLineData(line, WritableBytesOf(data)), static_cast<int>(sizeof data));
    return data;
}

class SerialUps : public testing::Test {
protected:
    SerialUps() {
        ups_.On("Y", "SM\r\n");
        ups_.On("a", "3.!$%+?=#|.LQBC\r\n");
        ups_.On("Q", "08\r\n");
        ups_.On("L", "230.4\r\n");
        ups_.On("B", "27.1\r\n");
        ups_.On("C", "31.5\r\n");
    }

    int Open() {
        ApcLineOptions options{.serial = {.firstByteTimeout = 300, .lastByteTimeout = 20, .scanDelay = 10}};
        EXPECT_EQ(ApcCheckLineOptions(ups_.Path(), ApcLineType::Serial, options), 0);
        return ApcCreateLine(1, ApcLineType::Serial, ups_.Path(), options);
    }

    ScopedVariable retry_{"VELMORA_RETRY_MS", "50"};
    ScriptedPty ups_;
};

TEST_F(SerialUps, AsksOnlyForWhatItListedAndGoesOfflineWhenSilent) {
    const int line = Open();
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WaitUntil([&] { return Copy(line).quality.Has(UpsQuality::BatteryVoltage); }));
    const ApcLineData data = Copy(line);
    EXPECT_EQ(ApcGetLineState(line), 1);
    EXPECT_EQ(data.status, UpsStatus::Online);
    EXPECT_FLOAT_EQ(data.inputVoltage, 230.4F);
    EXPECT_FLOAT_EQ(data.batteryVoltage, 27.1F);
    EXPECT_TRUE(data.quality.HasAll(UpsQuality::Delivered | UpsQuality::InputVoltage | UpsQuality::Status));
    EXPECT_EQ(ups_.TimesReceived(AsBytes("O")), 0U) << "not in the list of the UPS";

    int result = 0;
    EXPECT_EQ(ApcControl(line, 0, 1, &result, nullptr), -1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kENOSYS));
    EXPECT_EQ(ApcControl(line, 9, 1, &result, nullptr), -1) << "commands are 0..8";

    ups_.SetResponder([](ScriptedPty::Frame& input) {
        input.clear();
        return ScriptedPty::Frame{};
    });
    ASSERT_TRUE(WaitUntil([&] { return ApcGetLineState(line) == 0; }));
    EXPECT_TRUE(Copy(line).status.Has(UpsStatus::NoComm));
    EXPECT_EQ(Copy(line).quality, UpsQuality::Delivered) << "values are marked, never zeroed";
    EXPECT_FLOAT_EQ(Copy(line).inputVoltage, 230.4F);
    ApcDeleteLine(line);
}

TEST_F(SerialUps, AnAlertGoesBackToTheStatusAndThenRepeatsTheCommand) {
    ups_.On("L", "230.4\r\n!");
    const int line = Open();
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WaitUntil([&] { return ups_.TimesReceived(AsBytes("L")) >= 3; }));
    const ScriptedPty::Frame received = ups_.Received();
    const std::string sent{AsText(received)};
    EXPECT_NE(sent.find("LQL"), std::string::npos) << sent;
    EXPECT_EQ(ApcGetLineState(line), 1) << "the good status between two alerts ends the count";

    ups_.On("Q", "08\r\n$");
    ASSERT_TRUE(WaitUntil([&] { return ApcGetLineState(line) == 0; })) << "more than three alerts in a row";
    ApcDeleteLine(line);
}

TEST(SnmpUps, ReadsTheAgentsObjectsAndWritesEachCommandToItsOwnObject) {
    std::string values = R"({"1.3.6.1.4.1.318.1.1.1.11.1.1.0": ["string", "0001"],)"
                         R"( "1.3.6.1.4.1.318.1.1.1.3.2.1.0": ["gauge", "229"],)"
                         R"( "1.3.6.1.4.1.318.1.1.1.2.2.3.0": ["timeticks", "180000"],)"
                         R"( "1.3.6.1.4.1.318.1.1.1.2.2.8.0": ["integer", "27"])";
    for (int command = 1; command <= 7; ++command) {
        values += R"(, "1.3.6.1.4.1.318.1.1.1.6.2.)" + std::to_string(command) + R"(.0": ["integer", "1"])";
    }
    values +=
        R"(, "1.3.6.1.4.1.318.1.1.1.7.2.2.0": ["integer", "1"], "1.3.6.1.4.1.318.1.1.1.7.2.5.0": ["integer", "1"]})";
    SnmpPeer agent{{.root = "1.3.6.1.4.1.318", .values = values}};

    ApcLineOptions options{.serial = {.retryCount = 1, .scanDelay = 20}, .port = SnmpPeer::kPort, .readTimeout = 300};
    std::strcpy(options.readComunity, "tarnel");
    std::strcpy(options.writeComunity, "goswind");
    const int line = ApcCreateLine(1, ApcLineType::Snmp, agent.Address(), options);
    ASSERT_GE(line, 0);
    ASSERT_TRUE(WaitUntil([&] { return Copy(line).quality.Has(UpsQuality::BatteryVoltage); }));
    const ApcLineData data = Copy(line);
    EXPECT_EQ(data.status, UpsStatus::Online);
    EXPECT_FLOAT_EQ(data.inputVoltage, 229);
    EXPECT_FLOAT_EQ(data.runtimeMinutes, 30);
    EXPECT_FALSE(data.quality.Has(UpsQuality::Temperature)) << "the agent has none";

    const std::string_view objects[] = {"6.2.1", "6.2.2", "6.2.3", "6.2.4", "6.2.5",
                                        "6.2.6", "6.2.7", "7.2.2", "7.2.5"};
    for (int command = 0; command < kApcCommandCount; ++command) {
        int result = -1;
        EXPECT_GT(ApcControl(line, command, 2 + command, &result, nullptr), 0);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(agent.Get("1.3.6.1.4.1.318.1.1.1." + std::string{objects[command]} + ".0"),
                  std::to_string(2 + command));
    }

    agent.Stop();
    // The values go before the line's state does, so each is waited for.
    ASSERT_TRUE(WaitUntil([&] { return Copy(line).status.Has(UpsStatus::NoComm); }));
    EXPECT_TRUE(WaitUntil([&] { return ApcGetLineState(line) == 0; }));
    ApcDeleteLine(line);
}

}  // namespace
}  // namespace velmora
