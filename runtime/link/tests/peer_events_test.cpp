// What a node shows of another node's events while their owner's state cannot reach it.
#include <gmock/gmock.h>

#include "runtime/link/tests/linked_pair.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;

class PeerEvents : public LinkedPair<testing::Test> {
protected:
    EventRuntime Shown(TestNode& node) { return node.Shm().eventRuntime[high.eventNo]; }
    bool IsMarked(TestNode& node) { return Shown(node).pointStatus.Has(PointStatus::NetError); }

    // The last state that the node's EVENTS queue gives: what its operator station and servers take.
    static std::string LastKnown(TestNode& node) {
        const ScopedVariable home = node.Enter();
        return RunProgram({"eventview", node.AdmOption(), "-k", "-N", "High"}).output;
    }
};

// Until the owner's record has come, and whenever its line has been lost since, the node shows the owner's event as
// it last had it, marked, in the table and in the queue; the owner's first packet on a new connection clears it.
TEST_F(PeerEvents, AreMarkedFromTheLoadAndWhileTheLinkIsDownUntilTheOwnerHasSentAgain) {
    TestNode station{WithLinkTasks(project, 2), On(2)};
    station.WaitCycles(4);
    EXPECT_TRUE(IsMarked(station));  // the queue has nothing of it yet
    {
        const ScopedVariable home = station.Enter();
        EXPECT_THAT(RunProgram({"eventview", station.AdmOption(), "High"}).output, Not(HasSubstr("1899")));
    }

    TestNode plc{WithLinkTasks(project, 1), On(1)};
    plc.Write(level, 60);
    const auto activeAndLive = [&] { return Shown(station).state.Has(EventState::Active) && !IsMarked(station); };
    ASSERT_TRUE(WaitUntil(activeAndLive)) << station.Journal();
    EXPECT_THAT(LastKnown(station), Not(HasSubstr("NET")));

    hosts[0]->SetConnected(false);
    ASSERT_TRUE(WaitUntil([&] { return IsMarked(station); })) << station.Journal();
    EXPECT_TRUE(Shown(station).state.Has(EventState::Active));
    EXPECT_THAT(LastKnown(station), HasSubstr("NET"));

    // The change made during the break comes with the heal; nothing changed during the next one, which must clear the
    // mark all the same.
    plc.Write(level, 10);
    hosts[0]->SetConnected(true);
    ASSERT_TRUE(WaitUntil([&] { return !Shown(station).state.Has(EventState::Active) && !IsMarked(station); }))
        << station.Journal();
    hosts[0]->SetConnected(false);
    ASSERT_TRUE(WaitUntil([&] { return IsMarked(station); })) << station.Journal();
    hosts[0]->SetConnected(true);
    EXPECT_TRUE(WaitUntil([&] { return !IsMarked(station); })) << station.Journal();
    EXPECT_THAT(LastKnown(station), Not(HasSubstr("NET")));
}

// A peer whose administrator is held keeps its event line, but evaluates nothing: its event is marked as its source
// point is, and live again once its cycle goes on.
TEST_F(PeerEvents, AreMarkedWhileTheirSourcePointIsCutOff) {
    project.OwnNode().environment = std::string{kEnvironment} + "\nHangTime=1000";
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNode station{WithLinkTasks(project, 2), On(2)};
    plc.Write(level, 60);
    ASSERT_TRUE(WaitUntil([&] { return Shown(station).state.Has(EventState::Active) && !IsMarked(station); }))
        << station.Journal();

    HeldProcess held{plc.Administrator().Id()};
    ASSERT_TRUE(held);
    ASSERT_TRUE(station.WaitForStatus(level, PointStatus::NetError)) << station.Journal();
    EXPECT_TRUE(WaitUntil([&] { return IsMarked(station); })) << station.Journal();
    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] { return !IsMarked(station); })) << station.Journal();
    EXPECT_TRUE(Shown(station).state.Has(EventState::Active));
}

// The owner sends its present state from its cycle: a line that comes back while the cycle stands goes on without it.
// Once the owner's server has sent all it had, what the node shows is the present state, though nothing of it changed.
TEST_F(PeerEvents, AreLiveAgainAfterAHealWhileTheOwnersCycleStoodThoughNothingChanged) {
    project.OwnNode().environment = std::string{kEnvironment} + "\nHangTime=1000";
    TestNode plc{WithLinkTasks(project, 1), On(1)};
    TestNodeOptions options = On(2);
    options.taskArguments = {{kEventClientKind, "-g 10"}};
    TestNode station{WithLinkTasks(project, 2), options};
    plc.Write(level, 60);
    ASSERT_TRUE(WaitUntil([&] { return Shown(station).state.Has(EventState::Active) && !IsMarked(station); }))
        << station.Journal();

    hosts[0]->SetConnected(false);
    ASSERT_TRUE(WaitUntil([&] { return IsMarked(station); })) << station.Journal();
    HeldProcess held{plc.Administrator().Id()};
    ASSERT_TRUE(held);
    hosts[0]->SetConnected(true);
    ASSERT_TRUE(WaitUntil([&] { return station.Journal().find("No present state") != std::string::npos; },
                          std::chrono::seconds{60}))
        << station.Journal();
    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] { return !IsMarked(station); })) << station.Journal();
    EXPECT_TRUE(Shown(station).state.Has(EventState::Active));
}

}  // namespace
}  // namespace velmora
