#include <gtest/gtest.h>

#include <climits>

#include "core/shm/cycle_limits.h"
#include "core/shm/standstill_watch.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(CycleNumbers, RunOnAcrossTheWrapOfTheirWordAndStepOverZero) {
    EXPECT_EQ(NextCycleNo(0), 1);
    EXPECT_EQ(NextCycleNo(INT32_MAX), INT32_MIN);
    EXPECT_EQ(NextCycleNo(-1), 1);

    EXPECT_EQ(CycleDistance(INT32_MIN, INT32_MAX), 1U);
    EXPECT_EQ(CycleDistance(INT32_MAX, INT32_MIN), 1U);
    EXPECT_EQ(CycleDistance(INT32_MIN + 4, INT32_MAX - 5), 10U);
    EXPECT_EQ(CycleDistance(3, 13), 10U);
    // The step over 0 is one cycle, as is the first switch-in from 0.
    EXPECT_EQ(CycleDistance(1, -1), 1U);
    EXPECT_EQ(CyclesSince(2, -2), 3U);
    EXPECT_EQ(CyclesSince(1, 0), 1U);
    EXPECT_EQ(CyclesSince(NextCycleNo(INT32_MAX), INT32_MAX), 1U);
}

// A cycle that goes on across the wrap moves; one that stood there is served again only after a whole cycle more.
TEST(CycleNumbers, TheWatchJudgesACycleAcrossTheWrap) {
    StandstillWatch watch;
    watch.SetLimit(1s);
    const StandstillWatch::Clock::time_point start;
    std::int32_t cycleNo = INT32_MAX - 2;
    for (int step = 0; step < 5; ++step, cycleNo = NextCycleNo(cycleNo)) {
        EXPECT_TRUE(watch.Moving(cycleNo, start + step * 100ms)) << cycleNo;
    }

    StandstillWatch held;
    held.SetLimit(1s);
    EXPECT_TRUE(held.Moving(INT32_MAX, start));
    EXPECT_FALSE(held.Moving(INT32_MAX, start + 1100ms));
    EXPECT_FALSE(held.Moving(INT32_MIN, start + 1200ms));
    EXPECT_TRUE(held.Moving(INT32_MIN + 1, start + 1300ms));

    // The cycle after -1 is 1, which has not yet run whole.
    StandstillWatch beforeZero;
    beforeZero.SetLimit(1s);
    EXPECT_TRUE(beforeZero.Moving(-1, start));
    EXPECT_FALSE(beforeZero.Moving(-1, start + 1100ms));
    EXPECT_FALSE(beforeZero.Moving(1, start + 1200ms));
    EXPECT_TRUE(beforeZero.Moving(2, start + 1300ms));
}

}  // namespace
}  // namespace velmora
