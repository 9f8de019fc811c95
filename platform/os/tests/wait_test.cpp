#include "platform/os/wait.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <csignal>
#include <memory>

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

TEST(ReadinessSet, IsReadyWhileAMemberIsAndKeepsOnlyItsMembers) {
    const ReadinessSet set;
    const LocalEvent kept;
    const LocalEvent removed;
    auto closed = std::make_unique<LocalEvent>();
    for (const int fd : {kept.Fd(), removed.Fd(), closed->Fd()}) ASSERT_TRUE(set.Add(fd));
    EXPECT_EQ(WaitAny({set.Fd()}, kNoWait), kWaitTimedOut);

    kept.Set();
    EXPECT_EQ(WaitAny({set.Fd()}, kForever), 0);
    kept.Take();
    EXPECT_EQ(WaitAny({set.Fd()}, kNoWait), kWaitTimedOut);

    set.Remove(removed.Fd());
    removed.Set();
    closed->Set();
    closed.reset();
    EXPECT_EQ(WaitAny({set.Fd()}, 10ms), kWaitTimedOut);
}

}  // namespace
}  // namespace velmora
