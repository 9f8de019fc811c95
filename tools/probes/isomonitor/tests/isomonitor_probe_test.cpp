// isomonitorprobe against a monitor on a pty whose message is written out.
#include <gmock/gmock.h>

#include "tests/support/hex_bytes.h"
#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

TEST(IsomonitorProbe, PrintsTheReadingsOfTheLastMessage) {
    ScriptedPty monitor;
    const ChildProcess probe{{"isomonitorprobe"}};
    ASSERT_TRUE(Shows(probe, monitor.Path() + "\n\n", "Line " + monitor.Path() + " is opened\n"));
    EXPECT_TRUE(Shows(probe, "d\n", "Data Not valid\n"));
    // 150 kOhm, thresholds 100 and 50, K1 on, alarm 2 on, AC.
    const Bytes message = Hex("02 0F 31 35 30 0F 31 30 30 0F 35 30 0F 31 0F 32 0F 30 0F 03 0A 0D");
    ASSERT_TRUE(WaitUntil([&] {
        monitor.Send(message);
        probe.WriteInput("d");
        return probe.WaitForOutput("Data Valid\n", std::chrono::milliseconds{200});
    })) << probe.Output();
    // The line's thread reports the device online on its own, in the middle of any listing, so the listing that is
    // read whole comes after that.
    ASSERT_TRUE(probe.WaitForOutput(monitor.Path() + ": device ISOMONITOR online\n")) << probe.Output();
    EXPECT_TRUE(
        Shows(probe, "d",
              "Data Valid\nValue: 150\nThreshold 1: 100\nThreshold 1 Alarm: Off\nThreshold 2: 50\nThreshold 2 Alarm: "
              "On\nK1 state: On\nK2 state: Off\n\nEnter command"))
        << "the kind of measurement names no fault";
    EXPECT_TRUE(Shows(probe, "t200\n", "Enter COM first byte timeout [500]: "));
    EXPECT_TRUE(Shows(probe, "", "timeouts changed\n"));
    EXPECT_TRUE(Shows(probe, "o\n\n\n\n1000\n\n", "Enter Line Inactivity Time [120000]: "));
    EXPECT_TRUE(Shows(probe, "", "options changed\n"));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
