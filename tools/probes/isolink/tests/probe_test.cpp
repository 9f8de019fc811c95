#include <gmock/gmock.h>

#include "drivers/field/isolink/frames.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

using namespace isolink;

struct Probe : ChildProcess {
    Probe() : ChildProcess{{"isolinkprobe"}, {.environment = {"VELMORA_RETRY_MS=50"}}} {}

    testing::AssertionResult Shows(std::string_view keys, std::string_view text) const {
        WriteInput(keys);
        if (WaitForOutput(text)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << text << "\" in\n" << Output() << Errors();
    }
};

TEST(IsolinkProbe, AddsStationsPrintsTheirRegistersAndWrites) {
    ScriptedPty station;
    const std::string body = std::string{"A1"} + "42" + kEtx;
    char bcc = 0;
    for (const char c : body) bcc ^= c;
    station.On(ReadRequest(11, "A1"), kStx + body + bcc);
    station.On(WriteRequest(11, "A1", "5"), std::string(1, kNak));
    const Probe probe;
    ASSERT_TRUE(probe.Shows(station.Path() + "\n\n", "Line " + station.Path() + " is opened\n"));
    EXPECT_TRUE(probe.Shows("d\n", "Enter device address (0..99) [11]: Device 11 does not exists\n"));
    EXPECT_TRUE(probe.Shows("u\n", "Device 11 is added\n"));
    EXPECT_TRUE(probe.Shows("r\nABCD\n", "Invalid register address. Expected 2 or 6 character length\n"));
    EXPECT_TRUE(probe.Shows("r\nA1\n", "[ABCD]: Register A1 added successfully\n"));
    EXPECT_TRUE(probe.Shows("", "Device 11 is online"));
    EXPECT_TRUE(probe.Shows("d\n", "\nRegister A1: 42\t\tGOOD\n"));
    EXPECT_TRUE(probe.Shows("f\n\n", "Tracking device 11 register, press ESC to cancel...\n"));
    EXPECT_TRUE(probe.Shows("", "\r42          \r"));
    EXPECT_TRUE(probe.Shows("\x1b", "\rTracking canceled\n"));
    EXPECT_TRUE(probe.Shows("w\nA1\n5\n", "Enter register value: Error: 21\n"));
    EXPECT_TRUE(probe.Shows("q", "closed\n"));
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
