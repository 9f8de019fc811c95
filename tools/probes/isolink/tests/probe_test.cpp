#include <gmock/gmock.h>

#include "drivers/field/isolink/frames.h"
#include "tests/support/child_process.h"
#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace isolink;

struct Probe : ChildProcess {
    Probe() : ChildProcess{{"isolinkprobe"}, {.environment = {"VELMORA_RETRY_MS=50"}}} {}
};

TEST(IsolinkProbe, AddsStationsPrintsTheirRegistersAndWrites) {
    ScriptedPty station;
    const std::string body = std::string{"A1"} + "42" + kEtx;
    char bcc = 0;
    for (const char c : body) bcc ^= c;
    station.On(ReadRequest(11, "A1"), kStx + body + bcc);
    station.On(WriteRequest(11, "A1", "5"), std::string(1, kNak));
    const Probe probe;
    ASSERT_TRUE(Shows(probe, station.Path() + "\n\n", "Line " + station.Path() + " is opened\n"));
    // The line's thread reports its start on its own, so the prompts are read only after that.
    ASSERT_TRUE(Shows(probe, "", station.Path() + ": Port opened\n"));
    EXPECT_TRUE(Shows(probe, "d\n", "Enter device address (0..99) [11]: Device 11 does not exists\n"));
    EXPECT_TRUE(Shows(probe, "u\n", "Device 11 is added\n"));
    EXPECT_TRUE(Shows(probe, "r\nABCD\n", "Invalid register address. Expected 2 or 6 character length\n"));
    EXPECT_TRUE(Shows(probe, "r\nA1\n", "[ABCD]: Register A1 added successfully\n"));
    EXPECT_TRUE(Shows(probe, "", "Device 11 is online"));
    EXPECT_TRUE(Shows(probe, "d\n", "\nRegister A1: 42\t\tGOOD\n"));
    EXPECT_TRUE(Shows(probe, "f\n\n", "Tracking device 11 register, press ESC to cancel...\n"));
    EXPECT_TRUE(Shows(probe, "", "\r42          \r"));
    EXPECT_TRUE(Shows(probe, "\x1b", "\rTracking canceled\n"));
    EXPECT_TRUE(Shows(probe, "w\nA1\n5\n", "Enter register value: Error: 21\n"));
    EXPECT_TRUE(Shows(probe, "q", "closed\n"));
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
