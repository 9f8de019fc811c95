#include <gmock/gmock.h>

#include "drivers/field/voter/frames.h"
#include "tests/support/child_process.h"
#include "tests/support/probe_dialogue.h"
#include "tests/support/scripted_pty.h"

namespace velmora {
namespace {

struct Probe : ChildProcess {
    Probe() : ChildProcess{{"voterprobe"}, {.environment = {"VELMORA_RETRY_MS=50"}}} {}
};

// Master A in automatic mode, then master B in manual mode once the switch lock is set.
ScriptedPty::Frame Answer(ScriptedPty::Frame& input) {
    if (input.size() < voter::kFrameSize) return {};
    const bool locked = input[1] == std::byte{3};
    input.erase(input.begin(), input.begin() + voter::kFrameSize);
    const std::uint8_t state = locked ? 0x04 : 0x01;
    const std::uint8_t mode = locked ? 0x01 : 0x00;
    return {std::byte{state}, std::byte{mode}, std::byte{voter::CheckByte(state, mode)}};
}

TEST(VoterProbe, ReadsTheVoterSetsItsControlAndEmulatesAWorkCycle) {
    ScriptedPty device{Answer};
    const Probe probe;
    ASSERT_TRUE(Shows(probe, device.Path() + "\n", "Voter " + device.Path() + " is opened\n"));
    EXPECT_TRUE(Shows(probe, "", "UCR-2 master is A (AUTO)"));
    EXPECT_TRUE(Shows(probe, "d", "State   0x81  ONLINE A \nMode    0x00  AUTO \n"));
    EXPECT_TRUE(Shows(probe, "c300\n", "300 is invalid collisions\n"));
    // Negative answers never reach the voter as a byte with every bit set.
    EXPECT_TRUE(Shows(probe, "c-1\n", "-1 is invalid collisions\n"));
    EXPECT_TRUE(Shows(probe, "s-1\n", "-1 is invalid strobe state\n"));
    EXPECT_TRUE(Shows(probe, "s0\n-1\n", "-1 is invalid switch lock state\n"));
    EXPECT_TRUE(Shows(probe, "s1\n1\n", "UCR-2 master is B (MANUAL)"));
    EXPECT_TRUE(Shows(probe, "d", "State   0x82  ONLINE B \nMode    0x01  MANUAL \n"));
    EXPECT_TRUE(Shows(probe, "s0\n0\nw100\n", "Work cycle started, press ESC to stop...\n"));
    EXPECT_TRUE(Shows(probe, "", "\nONLINE A AUTO \n"));
    EXPECT_TRUE(Shows(probe, "\x1b", "\rWork cycle canceled\n"));
    EXPECT_TRUE(Shows(probe, "q", "Voter " + device.Path() + " closed\n"));
    EXPECT_EQ(probe.Wait(), 0);
}

}  // namespace
}  // namespace velmora
