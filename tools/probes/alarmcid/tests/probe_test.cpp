#include <gmock/gmock.h>

#include "tests/support/child_process.h"
#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

struct Probe : ChildProcess {
    Probe() : ChildProcess{{"alarmcidprobe"}, {.environment = {"VELMORA_RETRY_MS=50"}}} {}
};

TEST(AlarmcidProbe, PrintsAndTracksTheEventsOfAReceiver) {
    const Pty receiver;
    const Probe probe;
    ASSERT_TRUE(Shows(probe, receiver.Path() + "\n\n", "Line " + receiver.Path() + " is opened\n"));
    EXPECT_TRUE(Shows(probe, "d", "No new messages\n"));
    // The line's thread opens the port after the line is made, and drops what came before.
    ASSERT_TRUE(Shows(probe, "", "Port opened\n"));
    receiver.Write("P1181010036B\r\n");  // a test report: online, but no event
    EXPECT_TRUE(WaitUntil([&] { return probe.Output().find("Device online") != std::string::npos; })) << probe.Output();
    receiver.Write("P31810100369\r\n");
    EXPECT_EQ(receiver.ReadText(4), "PA\r\n");
    EXPECT_TRUE(Shows(probe, "d", "Got 1 messages\nMessage type 3, code 181, group 1, zone 3\n"));
    EXPECT_TRUE(Shows(probe, "f", "Tracking messages, press ESC to cancel...\n\r?"));
    receiver.Write("P40130200561\r\n");
    EXPECT_TRUE(Shows(probe, "", "\rReceived message type 4, code 13, group 2, zone 5\n"));
    EXPECT_TRUE(Shows(probe, "\x1b", "\rTracking canceled\n"));
    EXPECT_TRUE(Shows(probe, "q", "closed\n"));
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
