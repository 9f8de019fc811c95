#include <gmock/gmock.h>

#include <csignal>
#include <regex>

#include "core/queues/direct_queue.h"
#include "core/shm/cycle_limits.h"
#include "tools/viewers/tests/viewed_node.h"

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::Not;
using PointViewers = ViewedNode;

TEST_F(PointViewers, PointsAreSelectedByNameBeforeNumberOrId) {
    ExpectRuns({
        {{"pointview"}, {"Found 4 point(s).\n"}},
        {{"pointview", kLevel},
         {ToUtf8("Name:             Уровень\nDescription:      Бак №1\n"_cp), "Custom Grants:    1 3 32 \n"}},
        {{"pointview", "-N", kLevel}, {"Data Type:        3\n", "Custom Grants:    0x80000005 \n"}},
        {{"pointview", "1"}, {"Point No:         3 \n"}},
        {{"pointview", "2", "Pump"}, {"EU Min:           FALSE\n", "Found 2 point(s).\n"}},
        {{"pointview", "-D", "1002"}, {"Name:             Pump\n"}},
        {{"pointview", "-m", "p"}, {"Found 2 point(s).\n"}},
        {{"pointview", "5"}, {"Point No:         5 (Empty record)\n"}},
        {{"pointview", "pump"}, {"Point \"pump\" not found.\n"}, 1},
        {{"pointview", "100000"}, {"Point \"100000\" not found.\n"}, 1},
        {{"pointview", "-A", "99"}, {"Runtime with administrator ID 99 is not running.\n"}, 1},
        {{"pointview", "-C", "-k"}, {"Conf SHM hasn't required Points Area.\n"}, 1},
    });
}

TEST_F(PointViewers, WritesChangeOnlyWhatWasGivenAndAreJournaled) {
    ExpectRuns({{{"pointview", "-w", "255:0x80040000", "3"}},
                {{"pointview", "-w", ":-emul", "3"}},
                {{"pointview", "-s", "+TEST", "3"}}});
    EXPECT_EQ(node.Value(3), 255);
    EXPECT_EQ(node.Status(3) & (kRetainedStatus | PointStatus::Calibration),
              PointStatus::Test | PointStatus::Calibration);
    EXPECT_TRUE(node.WaitForJournal("wrote point 3, new value 255, status 0x80040000"));

    ExpectRuns({
        {{"pointview", "-X", "-V0", "3"}, {"[    3]      0x000000FF  TEST ", " C "}},
        {{"pointview", "-o", "MASK", "TEST", "-N"}, {"[    3]", "Found 1 point(s).\n"}},
        {{"pointview", "-o", "TEST", "-CLB"}, {"No points found.\n"}},
        {{"pointview", "-o", "-TEST"}, {"Found 3 point(s).\n"}},
        {{"pointview", "-a", "MASK", "TEST"}, {"No points found.\n"}},
    });
}

// Each status bit that the usage text lists is read and printed by the name that it gives. The node has no control
// manager, whose every work step clears WRITE: a bit written is still there when it is read.
TEST(PointViewersStatus, UsageNamesTheStatusBitsAsTheyAreReadAndPrinted) {
    NodeConfig config;
    AddPointsAndEvent(config);
    TestNode node{config};
    const std::string usage = OutputOf({"pointview", "-?"});
    const std::regex listed{R"(([A-Z]+) = 0x[0-9A-F]{8})"};
    int count = 0;
    for (auto found = std::sregex_iterator{usage.begin(), usage.end(), listed}; found != std::sregex_iterator{};
         ++found, ++count) {
        const std::string name = (*found)[1];
        ExpectRuns({{{"pointview", "-s", name, "3"}}, {{"pointview", "-V0", "3"}, {"  " + name + " \n"}}});
    }
    EXPECT_EQ(count, 28);
}

TEST_F(PointViewers, CommandsAreCarriedOutByTheControlManager) {
    ExpectRuns({{{"pointview", "-L", "42.5", kLevel}}, {{"pointview", "-S", "+MASK", "3"}}});
    EXPECT_TRUE(node.WaitForValue(1, 42.5));
    EXPECT_TRUE(node.WaitForStatus(3, PointStatus::Masked));
    EXPECT_TRUE(node.WaitForJournal("wrote point 1, value 42.5, command SET VALUE, type LEVEL"));
    EXPECT_TRUE(node.WaitForJournal("wrote point 3, status 0x00010000, command SET STATUS, type SET"));
    node.WaitCycles();
    ExpectRuns({{{"pointview", "-k", kLevel}, {" 42.5  ", "Found 1 point(s).\n"}}});
}

TEST_F(PointViewers, AnIntegerPointTakesAWholeValueAndRefusesOneThatDoesNotFit) {
    ExpectRuns(
        {{{"pointview", "-w", "5.5", "3"}},
         {{"pointview", "-w", "70000.7", "Setpoint"}, {"Value 70000.7 is out of range of the type of point 4.\n"}, 1},
         {{"pointview", "-L", "70000.7", "Setpoint"}, {"Command for point 4 failed: Refused, see the journal\n"}, 1}});
    EXPECT_EQ(node.Value(3), 6);
    EXPECT_TRUE(node.WaitForJournal("could not write point 4, value 70000.7 is out of range of its type"));
    EXPECT_TRUE(
        node.WaitForJournal("point 4, value 70000.7, type LEVEL: Ignored, value out of range of the point type"));
    ExpectRuns({{{"pointview", "-L", "-7.5", "Setpoint"}}});
    EXPECT_TRUE(node.WaitForValue(4, -8));
}

TEST(PointCommands, FailWhenTheQueueIsMissingOrFull) {
    NodeConfig config;
    AddPointsAndEvent(config);
    TestNode node{config};
    ExpectRuns({{{"pointview", "-I", "1", "Pump"}, {"Unable to open DIRECT queue."}, 1}});

    MqQueue queue;
    ASSERT_GE(DirectCreateQueue(node.Shm(), kMqVersion, queue), 0);
    while (DirectSetValue(queue, 1, 0, kDirectLevel) > 0) {
    }
    ExpectRuns({{{"pointview", "-I", "1", "Pump", "Setpoint"}, {"Unable to send command to DIRECT queue."}, 1}});
    EXPECT_THAT(node.Journal(), Not(HasSubstr("wrote point"))) << "nothing was queued";
}

// Another sender keeps the queue of the dead control manager.
TEST_F(PointViewers, ACommandThatNoControlManagerTakesIsRefusedAndNotJournalledAsWritten) {
    MqQueue queue;
    ASSERT_GE(DirectOpenQueue(node.Shm(), kMqVersion, queue), 0);
    const Process manager = Process::Open(node.Task(kControlManagerKind).processId);
    manager.Kill();
    ASSERT_TRUE(manager.WaitForEnd(kPatience));

    ExpectRuns({{{"pointview", "-L", "42.5", kLevel}, {"Unable to send command to DIRECT queue."}, 1}});
    node.WaitCycles();
    EXPECT_THAT(node.Journal(), Not(HasSubstr("wrote point 1")));
    DirectCloseQueue(queue);
}

TEST_F(PointViewers, WatchesShowChangesAndEndWithTheirReaderOrTheNode) {
    EXPECT_EQ(ExitCodeIntoHead({"pointview", "-V5", "Pump"}), 0);

    const ChildProcess polling{{"pointview", "-V5", kLevel}};
    const ChildProcess queue{{"pointview", "-V5", "-l", kLevel}};
    ASSERT_TRUE(polling.WaitForOutput(" C "));
    ASSERT_TRUE(queue.WaitForOutput(" L "));
    node.Write(1, 12.75);
    EXPECT_TRUE(polling.WaitForOutput(" 12.75  "));
    EXPECT_TRUE(queue.WaitForOutput(" 12.75  "));
    EXPECT_FALSE(Contains(queue.Output(), "[    2]"));
    node.Stop();
    EXPECT_EQ(polling.Wait(), 0);
    EXPECT_EQ(queue.Wait(), 0);
}

// The records of a held administrator stand still: the watch shows them as not live until its cycle goes on.
TEST(PointWatch, ShowsTheRecordsNotLiveWhileTheCycleStandsStill) {
    NodeConfig config;
    AddPointsAndEvent(config);
    config.OwnNode().environment = "HangTime=1000";
    TestNode node{config};
    node.Write(1, 12.75);
    const ChildProcess watch{{"pointview", "-V5", "0", kLevel}};
    ASSERT_TRUE(watch.WaitForOutput(" 12.75  "));
    const auto shownLast = [&](std::string_view record = "[    1]") {
        const std::string output = watch.Output();
        const std::size_t last = output.rfind(record);
        return output.substr(last, output.find('\n', last) - last);
    };

    const auto longest = std::chrono::milliseconds{LongestCycleStandstill(node.Shm())};
    const int administrator = node.Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    EXPECT_TRUE(WaitUntil([&] { return Contains(shownLast(), "CFG"); }, Deadline{longest + kPatience}))
        << watch.Output();
    // The node's flags in record 0 are no point's status, and take no mark.
    EXPECT_THAT(shownLast("[    0]"), Not(HasSubstr("0x"))) << watch.Output();

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] { return !Contains(shownLast(), "CFG"); })) << watch.Output();
    EXPECT_THAT(shownLast(), HasSubstr(" 12.75  "));
}

// The edited point is one that the runtime does not retain anew in every cycle.
TEST_F(PointViewers, RetainedRecordsAreEditedAndDeleted) {
    ExpectRuns({
        {{"livetableview", kLevel}, {"1 (Empty record)\n", "<no value>", "<no status>"}},
        {{"livetableview", "-w", "6.5:0x60000", "3"}, {"[    3]               6  EMUL \n"}},
        {{"livetableview", "-w", "3e9", "3"}, {"Value 3e+09 is out of range of the type of point 3.\n"}, 1},
        {{"livetableview", "-w", "7", "3"}, {"[    3]               7  EMUL \n"}},
        {{"livetableview", "-X", "3"}, {"Point ID:         1003\n", "Value:            0x00000007\n"}},
        {{"livetableview", "-v", "-V0", "3"}, {"  7  EMUL \n"}},
        {{"livetableview", "-H"}, {"SHM Label:        DBO4\n"}},
        {{"livetableview", "-w", "1", "0"}, {"Unable to write point 0."}, 1},
        {{"livetableview", "-c", "0", "3"}, {"Deleted 1 point(s).\n"}},
        {{"livetableview"}, {"Point No:         4 \n", "Found 1 point(s).\n"}},
    });
}

// The runtime writes the record of a point that it retains from the point in every cycle: the point takes the edit.
TEST_F(PointViewers, APointThatTheRuntimeRetainsTakesAnEditAndKeepsItsRecord) {
    ExpectRuns({{{"livetableview", "-w", "12:+MASK", "Setpoint"}, {"[    4]              12  MASK \n"}}});
    EXPECT_TRUE(WaitUntil([&] { return node.Value("Setpoint") == 12; }));
    EXPECT_TRUE(node.Status("Setpoint").Has(PointStatus::Masked));
    node.WaitCycles();
    ExpectRuns({
        {{"livetableview", "-v", "-V0", "Setpoint"}, {"  12  MASK \n"}},
        {{"livetableview", "-c", "Setpoint"},
         {"Point 4 is retained by the runtime, its record is not deleted.\n", "Deleted 0 point(s).\n"},
         1},
    });
}

}  // namespace

}  // namespace velmora
