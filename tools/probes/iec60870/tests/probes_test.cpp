#include <gmock/gmock.h>

#include "tests/support/child_process.h"

namespace velmora {
namespace {

testing::AssertionResult Shows(const ChildProcess& probe, std::string_view keys, std::string_view text) {
    probe.WriteInput(keys);
    if (probe.WaitForOutput(text)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no \"" << text << "\" in\n" << probe.Output() << probe.Errors();
}

TEST(IecProbes, MasterSeesTheObjectsOfTheSlaveProbeAndItsRefusals) {
    const ChildProcess slave{{"iecslaveprobe"}};
    ASSERT_TRUE(Shows(slave, "2\n\n", "Listening on port 2404/tcp started"));
    ASSERT_TRUE(Shows(slave, "a5\n13\n1.5\na6\n1\n1\nd6\nv6\n", "Object address 6 does not exists\n"));

    const ChildProcess master{{"iecmasterprobe"}};
    ASSERT_TRUE(Shows(master, "2\n\n\n", "Connection established"));
    // Requests are dropped until the station has confirmed the start.
    ASSERT_TRUE(WaitUntil([&] {
        master.WriteInput("g");
        return master.WaitForOutput("Device 1 is online", std::chrono::milliseconds{100});
    }));
    EXPECT_TRUE(Shows(master, "G17\n", "17 is invalid group number\n"));
    EXPECT_TRUE(Shows(master, "p\n4\n", "4 is invalid information object address size\n"));
    EXPECT_TRUE(Shows(master, "c9\n\n1\n2\ns", "Value: 1\nStatus: 0xFFFFFFF9\n"));
    EXPECT_TRUE(Shows(master, "", "Object Type: M_ME_NC_1 (13)\nCommon ASDU addr: 1\nObject addr: 5\n"));
    slave.WriteInput("v5\n2.5\ns");
    EXPECT_TRUE(Shows(master, "", "Value: 2.5\n"));
    // A normalized set point is typed as the fraction it stands for; the refusal echoes the 16 bits sent.
    EXPECT_TRUE(Shows(master,
                      "\x1B"
                      "c7\n48\n1\n",
                      "1 is invalid normalized value\n"));
    EXPECT_TRUE(Shows(master, "c7\n48\n-0.25\ns", "Object addr: 7\nTime stamp: "));
    EXPECT_TRUE(Shows(master, "", "Value: 57344\nStatus: 0xFFFFFFF9\n"));
    master.WriteInput("\x1Bq");
    EXPECT_EQ(master.Wait(), 0);
}

TEST(IecProbes, CommonAddressOutOfRangeEndsTheProbe) {
    const ProgramResult result = RunProgram({"iecslaveprobe"}, "2\n256\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.output, testing::EndsWith("256 is invalid common address of ASDU\n"));
}

}  // namespace
}  // namespace velmora
