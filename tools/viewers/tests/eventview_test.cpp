#include "tests/support/wait_until.h"
#include "tools/viewers/tests/viewed_node.h"

namespace velmora {
namespace {

using EventView = ViewedNode;

TEST_F(EventView, ShowsEventsTheirConditionsAndTheirState) {
    ExpectRuns({
        {{"eventview"}, {"Event Type:       ANALOG\n", "Current State:    ENABLED INACTIVE \n", "Found 1 event(s).\n"}},
        {{"eventview", "-C", "Alarm"}, {"Custom Grants:    \n---"}},
        {{"eventview", "-c"}, {"Condition Type:   GE\n", "Flags:            ACK \n", "Limit Value:      80\n"}},
        {{"eventview", "-c", "Alarm"}, {"Msg Text:         Too high\n", "Found 1 condition(s).\n"}},
        {{"eventview", "-V0", "1"}, {"[    1]  ", " C "}},
        {{"eventview", "-v"}, {"No events specified.\n"}, 1},
        {{"eventview", "-K", "x1", "1"}, {"Invalid argument \"x1\" for option \"K\".\n"}, 1},
        {{"eventview", "-C", "-k"}, {"Conf SHM hasn't required Events Area.\n"}, 1},
        {{"eventview", "Alarm2"}, {"Event \"Alarm2\" not found.\n"}, 1},
    });
}

TEST_F(EventView, AcknowledgesThroughTheControlManager) {
    const EventRuntime& alarm = node.Shm().eventRuntime[1];
    node.Write(1, 90);
    ASSERT_TRUE(WaitUntil([&] { return alarm.state.Has(EventState::Active); }));
    const ChildProcess watch{{"eventview", "-V5", "-l", "Alarm"}};
    ASSERT_TRUE(watch.WaitForOutput(" L "));
    ExpectRuns({{{"eventview", "-K", std::to_string(alarm.ackCookie), "Alarm"}}});
    EXPECT_TRUE(WaitUntil([&] { return alarm.state.Has(EventState::Acknowledged); }));
    EXPECT_TRUE(node.WaitForJournal("acknowledged event 1, cookie " + std::to_string(alarm.ackCookie)));
    EXPECT_TRUE(watch.WaitForOutput("ACK "));
    ExpectRuns({{{"eventview", "-k"}, {"[    1]  ", "Found 1 event(s).\n"}}});
    EXPECT_EQ(ExitCodeIntoHead({"eventview", "-V5", "-l"}), 0);
}

// Another node's event is marked while this node cannot vouch for it, and it brings only some of its times.
TEST_F(EventView, MarksAStateCutOffFromItsNodeAndGivesNoTimeThatNoRecordGave) {
    ExpectRuns({{{"eventview", "Alarm"}, {"Last Inactive:    (Unknown)\n", "Last Ack Time:    (Unknown)\n"}}});
    const ChildProcess watch{{"eventview", "-V5", "Alarm"}};
    ASSERT_TRUE(watch.WaitForOutput("[    1]  "));
    node.Shm().eventRuntime[1].pointStatus.Set(PointStatus::NetError);
    EXPECT_TRUE(watch.WaitForOutput("NET "));
}

}  // namespace

}  // namespace velmora
