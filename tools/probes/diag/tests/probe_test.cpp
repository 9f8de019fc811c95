#include <gmock/gmock.h>

#include "runtime/core/text/printf.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

struct Probe : ChildProcess {
    explicit Probe(std::string program) : ChildProcess{{std::move(program)}} {}

    testing::AssertionResult Shows(std::string_view keys, std::string_view text) const {
        WriteInput(keys);
        if (WaitForOutput(text)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "no \"" << text << "\" in\n" << Output() << Errors();
    }
};

TEST(DiagProbe, PrintsTheEntriesOfThisComputer) {
    const Probe probe{"diagprobe"};
    ASSERT_TRUE(probe.Shows("", "n. Print NET info\n"));
    EXPECT_TRUE(probe.Shows("n5\n", "5 is ivalid network card index\n"));
    EXPECT_TRUE(probe.Shows("d1\n", "Total Size:       "));
    EXPECT_TRUE(probe.Shows("", " Mb\nFree Size:        "));
    EXPECT_TRUE(probe.Shows("m", "Low Memory:       "));
    EXPECT_TRUE(probe.Shows("c", "Overload:        "));
    EXPECT_TRUE(probe.Shows("C", "Tracking CPU usage, press ESC to cancel...\n\r"));
    EXPECT_TRUE(probe.Shows("\x1b", "\rTracking canceled\n"));
    EXPECT_THAT(probe.Output(), testing::Not(testing::HasSubstr("Increase log level")));
    probe.WriteInput("q");
    EXPECT_EQ(probe.Wait(), 0);
}

TEST(WatchdogProbe, RefusesEveryBoard) {
    for (const std::string_view type : {"1", "61", "62", "0"}) {
        const Probe probe{"watchdogprobe"};
        EXPECT_TRUE(probe.Shows(std::string{type} + "\n", "62. Linux /dev/watchdog1\n\nEnter PC type [0]: "));
        EXPECT_TRUE(probe.WaitForOutput(StrPrintf("PC type %s is not supported on this machine.\n", type)));
        EXPECT_EQ(probe.Wait(), 1);
    }
}

}  // namespace
}  // namespace velmora
