// A peer whose runtime is started again: what a node that shows its points and events shows of them.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "runtime/link/tests/linked_pair.h"

namespace velmora {
namespace {

// The keeper, which shows the plc's point and event, archives or not.
class RestartedPeer : public LinkedPair<testing::TestWithParam<std::string_view>> {};

// The new run finds its event inactive as configured, with no change to put into its history.
TEST_P(RestartedPeer, ItsEventIsShownAsTheNewRunFoundIt) {
    TestNode plc{WithLinkTasks(project, 1, "ArchiveMode=0"), On(1)};
    TestNode keeper{WithLinkTasks(project, 2, GetParam()), On(2)};
    const auto stateOn = [&](TestNode& node) { return node.Shm().eventRuntime[high.eventNo].state; };
    plc.Write(level, 60);
    ASSERT_TRUE(WaitUntil([&] { return stateOn(keeper).Has(EventState::Active); })) << keeper.Journal();

    std::this_thread::sleep_for(std::chrono::milliseconds{1100});  // a run of a node is known by its start second
    plc.Kill();
    ASSERT_TRUE(keeper.WaitForStatus(level, PointStatus::NetError)) << keeper.Journal();
    plc.Start();
    ASSERT_FALSE(stateOn(plc).Has(EventState::Active));
    EXPECT_TRUE(WaitUntil([&] { return !stateOn(keeper).Has(EventState::Active); })) << keeper.Journal();
    EXPECT_EQ(stateOn(keeper), stateOn(plc));
    EXPECT_TRUE(keeper.WaitForValue(level, plc.Value(level)));
}

// Its new run numbers its packets from the start again, below those of the run before.
TEST_P(RestartedPeer, ItsEventChangesAreShownThoughItNumbersItsPacketsAnew) {
    TestNode plc{WithLinkTasks(project, 1, "ArchiveMode=0"), On(1)};
    TestNode keeper{WithLinkTasks(project, 2, GetParam()), On(2)};
    const auto isActive = [&](TestNode& node) {
        return node.Shm().eventRuntime[high.eventNo].state.Has(EventState::Active);
    };
    for (const double value : {60, 10, 60, 10, 60, 10}) {
        plc.Write(level, value);
        ASSERT_TRUE(WaitUntil([&] { return isActive(keeper) == (value > 50); })) << keeper.Journal();
    }

    std::this_thread::sleep_for(std::chrono::milliseconds{1100});  // a run of a node is known by its start second
    plc.Kill();
    ASSERT_TRUE(keeper.WaitForStatus(level, PointStatus::NetError)) << keeper.Journal();
    plc.Start();
    ASSERT_TRUE(keeper.WaitForGood(level)) << keeper.Journal();
    plc.Write(level, 60);
    EXPECT_TRUE(WaitUntil([&] { return isActive(keeper); })) << keeper.Journal();
}

INSTANTIATE_TEST_SUITE_P(ArchivingOrNot, RestartedPeer, testing::Values("ArchiveMode=0", "ArchiveMode=1"));

}  // namespace
}  // namespace velmora
