#include <gmock/gmock.h>

#include "core/text/printf.h"
#include "tests/support/child_process.h"
#include "tests/support/probe_dialogue.h"

namespace velmora {
namespace {

TEST(DiagProbe, PrintsTheEntriesOfThisComputer) {
    const ChildProcess probe{{"diagprobe"}};
    ASSERT_TRUE(Shows(probe, "", "n. Print NET info\n"));
    EXPECT_TRUE(Shows(probe, "n5\n", "5 is ivalid network card index\n"));
    // The first sample may still be under way, and until then there is no entry.
    EXPECT_TRUE(Eventually(probe, "d1\n", "Total Size:       "));
    EXPECT_TRUE(Shows(probe, "", " Mb\nFree Size:        "));
    EXPECT_TRUE(Shows(probe, "m", "Low Memory:       "));
    EXPECT_TRUE(Shows(probe, "c", "Overload:        "));
    EXPECT_TRUE(Shows(probe, "C", "Tracking CPU usage, press ESC to cancel...\n\r"));
    EXPECT_TRUE(Shows(probe, "\x1b", "\rTracking canceled\n"));
    EXPECT_THAT(probe.Output(), testing::Not(testing::HasSubstr("Increase log level")));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

TEST(WatchdogProbe, RefusesEveryBoard) {
    for (const std::string_view type : {"1", "61", "62", "0"}) {
        const ChildProcess probe{{"watchdogprobe"}};
        EXPECT_TRUE(Shows(probe, std::string{type} + "\n", "62. Linux /dev/watchdog1\n\nEnter PC type: "));
        EXPECT_TRUE(probe.WaitForOutput(StrPrintf("PC type %s is not supported on this machine.\n", type)));
        EXPECT_EQ(probe.Wait(), 1);
    }
}

}  // namespace
}  // namespace velmora
