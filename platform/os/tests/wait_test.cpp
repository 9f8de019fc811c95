#include "platform/os/wait.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <csignal>

#include "tests/support/child_process.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

TEST(WaitAny, GivesTheFirstReadyItemOfAnyNumber) {
    const std::vector<LocalEvent> events(40);
    std::vector<WaitItem> items{kNoDescriptor};
    for (const LocalEvent& event : events) items.emplace_back(event.Fd());
    EXPECT_EQ(WaitAny(items, 1ms), kWaitTimedOut);

    events[30].Set();
    events[20].Set();
    EXPECT_EQ(WaitAny(items, kForever), 21);
    EXPECT_TRUE(events[20].Take());
    EXPECT_FALSE(events[20].Take());
    EXPECT_EQ(WaitAny(items, kNoWait), 31);
    EXPECT_EQ(WaitFor(events[30].Fd(), {.stop = events[30].Fd()}), IoStatus::Stopped);
}

TEST(WaitAny, SignalsNeitherShortenNorProlongIt) {
    const ChildProcess child = ChildProcess::Fork([] {
        std::signal(SIGALRM, [](int) {});
        const itimerval everyMillisecond{.it_interval = {0, 1000}, .it_value = {0, 1000}};
        ::setitimer(ITIMER_REAL, &everyMillisecond, nullptr);
        const Deadline deadline = 50ms;
        return Pause({.deadline = deadline}) && deadline.Passed() ? 0 : 1;
    });
    EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace velmora
