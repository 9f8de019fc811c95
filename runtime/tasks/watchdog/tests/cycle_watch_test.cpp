#include <gmock/gmock.h>

#include "runtime/tasks/watchdog/cycle_watch.h"
#include "tests/support/log_capture.h"

namespace velmora {
namespace {

using testing::HasSubstr;

// The number of stalls that begin in so many seconds without a turn.
int StallsIn(CycleWatch& watch, int seconds, bool cycleRuns = true) {
    int stalls = 0;
    for (int step = 0; step < 2 * seconds; ++step) stalls += watch.Advance(500, cycleRuns);
    return stalls;
}

TEST(CycleWatch, ReportsEachStallOnceAndItsEndOnce) {
    const LogCapture log;
    CycleWatch watch{0};
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(StallsIn(watch, 5), 0);
        EXPECT_FALSE(watch.Feed());
        EXPECT_EQ(StallsIn(watch, 60), 1);
        EXPECT_TRUE(watch.Feed());
    }
    EXPECT_THAT(log.Text(), HasSubstr("cycle is DELAYED for 5000 ms, REBOOT at 3000 ms !!!"));
}

TEST(CycleWatch, CountsNothingWhileTheCycleIsStoppedOrTheActivationDelayRuns) {
    const LogCapture log;
    CycleWatch watch{30000};
    EXPECT_EQ(StallsIn(watch, 34), 0);
    EXPECT_EQ(StallsIn(watch, 60, false), 0);
    EXPECT_EQ(StallsIn(watch, 34), 0);
    watch.Postpone();
    EXPECT_EQ(StallsIn(watch, 35), 0);
    EXPECT_EQ(StallsIn(watch, 1), 1);
}

}  // namespace
}  // namespace velmora
