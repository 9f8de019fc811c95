#include "platform/os/numbers.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/os/random.h"

namespace velmora {
namespace {

TEST(Numbers, ConversionRefusesWhatDoesNotFit) {
    EXPECT_EQ(TruncateTo<std::int32_t>(2147483647.9), 2147483647);
    EXPECT_EQ(TruncateTo<std::int32_t>(-2147483648.9), INT32_MIN);
    EXPECT_EQ(TruncateTo<std::uint8_t>(-0.9), 0);
    EXPECT_EQ(TruncateTo<std::int64_t>(-0x1p63), INT64_MIN);
    EXPECT_FALSE(TruncateTo<std::int64_t>(0x1p63));
    EXPECT_FALSE(TruncateTo<std::uint64_t>(0x1p64));
    EXPECT_FALSE(TruncateTo<int>(NAN));
    EXPECT_FALSE(RoundTo<std::uint8_t>(255.5));
}

TEST(Numbers, RoundingIsHalfToEvenAndClampingStopsAtTheLimits) {
    EXPECT_EQ(RoundTo<int>(2.5), 2);
    EXPECT_EQ(RoundTo<int>(-3.5), -4);
    EXPECT_EQ(RoundClamped<std::int16_t>(1e9), INT16_MAX);
    EXPECT_EQ(TruncateClamped<std::int64_t>(-INFINITY), INT64_MIN);
    EXPECT_EQ(TruncateClamped<int>(NAN), 0);
}

TEST(Random, TextUsesItsWholeAlphabetAndNothingElse) {
    const std::string text = RandomText("abc", 500);
    EXPECT_EQ(std::set(text.begin(), text.end()), (std::set{'a', 'b', 'c'}));
    EXPECT_NE(text, RandomText("abc", 500));
}

}  // namespace
}  // namespace velmora
