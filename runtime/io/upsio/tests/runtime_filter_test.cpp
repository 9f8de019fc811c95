#include <gtest/gtest.h>

#include "runtime/io/upsio/runtime_filter.h"

namespace velmora::ups {
namespace {

constexpr std::int64_t kStart = 1'000'000;

TEST(RuntimeFilter, FollowsASteadyFallOneSampleBehind) {
    RuntimeFilter filter;
    EXPECT_EQ(filter.Feed(100, kStart), 100);
    EXPECT_EQ(filter.Feed(100, kStart + 1), 100);
    EXPECT_EQ(filter.Feed(99, kStart + 2), 100);
    EXPECT_EQ(filter.Feed(98, kStart + 3), 99);
    EXPECT_EQ(filter.Feed(97, kStart + 3), 99) << "one sample a second";
}

TEST(RuntimeFilter, ASingleRiseIsPublishedOnlyOnceItHolds) {
    RuntimeFilter filter;
    filter.Feed(100, kStart);
    filter.Feed(100, kStart + 1);
    EXPECT_EQ(filter.Feed(101, kStart + 2), 100);
    EXPECT_EQ(filter.Feed(100, kStart + 3), 100);
    std::int64_t second = kStart + 4;
    EXPECT_EQ(filter.Feed(101, second), 100);
    for (std::int64_t held = 1; held < RuntimeFilter::kHoldSeconds; ++held) {
        EXPECT_EQ(filter.Feed(101, ++second), 100) << held;
    }
    EXPECT_EQ(filter.Feed(101, ++second), 101);
}

}  // namespace
}  // namespace velmora::ups
