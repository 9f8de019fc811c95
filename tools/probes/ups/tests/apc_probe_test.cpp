// apcprobe against a scripted UPS on a serial port whose replies are written out.
#include <gmock/gmock.h>

#include "core/text/printf.h"
#include "drivers/field/snmpclient/tests/snmp_peer.h"
#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

TEST(ApcProbe, ReadsASerialUpsAndTellsThatItTakesNoCommands) {
    ScriptedPty ups;
    ups.On("Y", "SM\r\n");
    ups.On("a", "3.!$%+?=#|.LQBC\r\n");
    ups.On("Q", "08\r\n");
    ups.On("L", "230.4\r\n");
    ups.On("B", "27.1\r\n");
    ups.On("C", "31.5\r\n");
    const ChildProcess probe{{"apcprobe"}};
    ASSERT_TRUE(Shows(probe, "", "1. COM\n2. SNMP\n\nEnter line type: "));
    ASSERT_TRUE(Shows(probe, "1" + ups.Path() + "\n", "Line " + ups.Path() + " is opened\n"));
    EXPECT_THAT(probe.Output(), testing::Not(testing::HasSubstr("COM speed")));
    ASSERT_TRUE(Shows(probe, "t500\n50\n1\n10\n", "timeouts changed\n"));
    EXPECT_TRUE(Eventually(probe, "d", "temp    31.5\tC\tGOOD\nfreq    0\tHz\tBAD\nvbat    27.1\tV\tGOOD\n"));
    EXPECT_THAT(probe.Output(), testing::HasSubstr("status  0x0002\tONLINE \nvin     230.4\tV\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "Z", "Unable to shutdown UPS. Error code "));
    EXPECT_TRUE(Shows(probe, "c", "Unable to cancel UPS calibration. Error code "));
    probe.WriteInput("\x03");
    EXPECT_EQ(probe.Wait(), 1);
}

TEST(ApcProbe, EachKeySendsItsOwnCommandThroughTheAgent) {
    constexpr std::string_view kOff = "1.3.6.1.4.1.318.1.1.1.6.2.1.0";
    constexpr std::string_view kReboot = "1.3.6.1.4.1.318.1.1.1.6.2.2.0";
    const SnmpPeer agent{{.root = "1.3.6.1.4.1.318",
                          .values = R"({"1.3.6.1.4.1.318.1.1.1.6.2.1.0": ["integer", "1"],)"
                                    R"( "1.3.6.1.4.1.318.1.1.1.6.2.2.0": ["integer", "1"]})"}};
    const ChildProcess probe{{"apcprobe"}};
    ASSERT_TRUE(Shows(probe, "2\n", "Line 127.0.0.1 is opened\n"));
    ASSERT_TRUE(Shows(probe, StrPrintf("o%d\n\n\n", SnmpPeer::kPort), "Line 127.0.0.1 options changed\n"));

    ASSERT_TRUE(probe.WaitForOutput("127.0.0.1: Device is online"));
    probe.WriteInput("Z");
    EXPECT_TRUE(WaitUntil([&] { return agent.Get(kOff) == "2"; })) << probe.Output();
    EXPECT_EQ(agent.Get(kReboot), "1") << "the shutdown key never reboots";
    probe.WriteInput("R");
    EXPECT_TRUE(WaitUntil([&] { return agent.Get(kReboot) == "2"; })) << probe.Output();
    EXPECT_THAT(probe.Output(), testing::Not(testing::HasSubstr("Unable to")));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
