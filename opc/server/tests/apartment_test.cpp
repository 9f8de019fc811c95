#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "opc/server/apartment.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(ApartmentTimer, TimerAddedBehindALongOneRunsOnItsOwnRate) {
    std::atomic<int> longTicks = 0;
    std::atomic<int> shortTicks = 0;
    ApartmentTimer slow;
    slow.Start(1h, [&] { ++longTicks; });
    ApartmentTimer fast;
    fast.Start(10ms, [&] { ++shortTicks; });
    EXPECT_TRUE(WaitUntil([&] { return shortTicks >= 3; }, Deadline{5s}));
    EXPECT_EQ(longTicks, 0);
}

TEST(ApartmentTimer, StoppedInTheApartmentItNeverRunsAgain) {
    std::atomic<int> ticks = 0;
    ApartmentTimer timer;
    timer.Start(1ms, [&] { ++ticks; });
    ASSERT_TRUE(WaitUntil([&] { return ticks > 0; }));
    {
        const auto apartment = Apartment::Enter();
        timer.Stop();
    }
    const int seen = ticks;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, seen);
}

TEST(Apartment, AwayLetsOthersInAndTakesItBackAsDeepAsItWas) {
    auto outer = Apartment::Enter();
    auto inner = Apartment::Enter();
    std::atomic<bool> entered = false;
    std::jthread other;
    {
        const Apartment::Away away;
        other = std::jthread{[&] {
            const auto apartment = Apartment::Enter();
            entered = true;
        }};
        EXPECT_TRUE(WaitUntil([&] { return entered.load(); }));
        other.join();
    }
    // Started once the apartment is back, so that it cannot slip in before.
    other = std::jthread{[&] {
        const auto apartment = Apartment::Enter();
        entered = false;
    }};
    // Back in at two levels: letting go of one keeps the other thread out.
    inner.unlock();
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(entered);
    outer.unlock();
    other.join();
    EXPECT_FALSE(entered);
}

}  // namespace
}  // namespace velmora
