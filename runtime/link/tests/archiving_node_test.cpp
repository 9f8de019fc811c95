// A node that archives its peer's history, restarted while the peer runs on: what it shows, and what its files hold.
#include <gmock/gmock.h>

#include <csignal>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <tuple>

#include "core/queues/link_queues.h"
#include "runtime/link/tests/linked_pair.h"

namespace velmora {
namespace {

class ArchivingNode : public LinkedPair<testing::Test> {};

TEST_F(ArchivingNode, ItsHistoryHoldsTheOwnersValuesOfABreakAndRestartedNothingTwice) {
    TestNode plc{WithLinkTasks(project, 1, "ArchiveMode=0"), On(1)};
    TestNode keeper{WithLinkTasks(project, 2, "ArchiveMode=1"), On(2)};
    int value = 0;
    const auto rise = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            plc.Write(level, ++value);
            plc.WaitCycles(2);
        }
    };
    const auto isActive = [&] { return keeper.Shm().eventRuntime[high.eventNo].state.Has(EventState::Active); };

    rise(60);
    ASSERT_TRUE(keeper.WaitForValue(level, value)) << keeper.Journal();
    ASSERT_TRUE(WaitUntil(isActive)) << keeper.Journal();
    const int beforeBreak = value;

    hosts[0]->SetConnected(false);
    ASSERT_TRUE(keeper.WaitForStatus(level, PointStatus::NetError)) << keeper.Journal();
    rise(10);
    hosts[0]->SetConnected(true);
    ASSERT_TRUE(keeper.WaitForValue(level, value)) << keeper.Journal();

    const int atKill = value;
    keeper.Kill();
    rise(20);
    keeper.Start();
    EXPECT_TRUE(WaitUntil(isActive)) << "without a change on its owner\n" << keeper.Journal();
    EXPECT_TRUE(keeper.WaitForValue(level, value));
    EXPECT_TRUE(keeper.WaitForGood(level));

    // Killed in the first seconds after the heal's present state came, the keeper may write what it took of the break's
    // history then into its files again; the loader stores an identical record once. Any other record written twice is
    // a fault that the loader would hide, such as a place in the owner's history that was lost.
    const std::filesystem::path archive = keeper.DataFolder() / "archive";
    std::vector<double> values;
    std::vector<int> statuses;
    std::vector<double> twice;
    const auto hasArchivedAll = [&] {
        values.clear();
        statuses.clear();
        twice.clear();
        std::map<std::tuple<double, double, int>, int> copies;
        for (const ArchivedPoint& point : ArchivedPoints(archive)) {
            if (point.pointNo != level.pointNo) continue;
            const int copy = ++copies[{point.time, point.value, point.status}];
            const bool ofTheBreak = point.value > beforeBreak && point.value <= atKill;
            if (copy > (ofTheBreak ? 2 : 1)) twice.push_back(point.value);
            if (copy > 1) continue;
            values.push_back(point.value);
            statuses.push_back(point.status);
        }
        return !values.empty() && values.back() == value;
    };
    ASSERT_TRUE(WaitUntil(hasArchivedAll)) << keeper.Journal();
    std::vector<double> expected(value + 1);  // from the value that the point had at the start
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(values, expected) << "only the owner's values, none missed";
    EXPECT_THAT(twice, testing::IsEmpty()) << "written again";
    EXPECT_THAT(statuses, testing::Each(0));

    std::set<std::string> events;
    for (const std::string& record : ArchivedEvents(archive)) {
        EXPECT_TRUE(events.insert(record).second) << "twice: " << record;
    }
    EXPECT_FALSE(events.empty());
}

// Started again, it takes the owner's present state first and then the history of its downtime, which is older.
// What its ports follow, the POINTS queue, and its table must show the owner's values in the order they had there.
TEST_F(ArchivingNode, RestartedItShowsNoValueOfItsDowntimeAfterThePresentOne) {
    TestNode plc{WithLinkTasks(project, 1, "ArchiveMode=0"), On(1)};
    TestNode keeper{WithLinkTasks(project, 2, "ArchiveMode=1"), On(2)};
    int value = 0;
    const auto rise = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            plc.Write(level, ++value);
            plc.WaitCycles(2);
        }
    };
    rise(20);
    ASSERT_TRUE(keeper.WaitForValue(level, value)) << keeper.Journal();
    keeper.Kill();
    rise(30);
    keeper.Start();

    LinkQueue points;
    {
        const ScopedVariable home = keeper.Enter();
        ASSERT_EQ(LinkOpenPointsQueue(keeper.Shm(), kPointsQueueVersion, points), 0);
    }
    double last = -1;
    std::vector<double> queued;  // the good values of the point, as the ports read them
    std::vector<double> shown;   // and as the table had them
    const auto follow = [&] {
        for (LinkPacket packet; LinkGetPointsPacket(points, &last, packet) > 0;) {
            ForEachPackedPoint(packet.Bytes(), [&](int number, const PointRuntime& point) {
                if (number == level.pointNo && !point.status.HasAny(kInputFaults | PointStatus::Invalid)) {
                    queued.push_back(point.value);
                }
            });
        }
        if (keeper.IsGood(level)) shown.push_back(keeper.Value(level));
        return !queued.empty() && queued.back() == value;
    };
    ASSERT_TRUE(WaitUntil(follow)) << keeper.Journal();
    for (int cycle = 0; cycle < 10; ++cycle) {
        keeper.WaitCycles();
        follow();
    }
    EXPECT_TRUE(std::ranges::is_sorted(queued)) << testing::PrintToString(queued);
    EXPECT_TRUE(std::ranges::is_sorted(shown)) << testing::PrintToString(shown);
    EXPECT_EQ(keeper.Value(level), value);
}

TEST_F(ArchivingNode, ItsSynchronisationTaskRestartedArchivesNoOwnValueTwice) {
    NodeConfig keeperConfig = WithLinkTasks(project, 2, "ArchiveMode=1");
    PointRecord& local = keeperConfig.AddPoint("Local");
    local.flags = PointFlags::Archive;
    TestNode keeper{keeperConfig, On(2)};
    for (int value = 1; value <= 20; ++value) {
        keeper.Write(local, value);
        keeper.WaitCycles(2);
    }
    const int killed = keeper.Task(kPointClientKind).processId;
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] {
        const int now = keeper.Task(kPointClientKind).processId;
        return now != 0 && now != killed && keeper.Task(kPointClientKind).status == TaskStatus::Ready;
    })) << keeper.Journal();
    keeper.Write(local, 21);

    std::vector<double> values;
    ASSERT_TRUE(WaitUntil([&] {
        values.clear();
        for (const ArchivedPoint& point : ArchivedPoints(keeper.DataFolder() / "archive")) {
            if (point.pointNo == local.pointNo) values.push_back(point.value);
        }
        return !values.empty() && values.back() == 21;
    })) << keeper.Journal();
    std::vector<double> expected(22);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(values, expected);
}

// The owner runs fast and the archiving node slowly, so that the history that it is sent outruns its HISTORY queue.
class BusyOwner : public ArchivingNode {
protected:
    static constexpr int kFastCycleMs = 10;
    static constexpr int kSlowCycleMs = 500;
    static constexpr int kPacketsOfARun = 1500;

    void SetUp() override {
        ArchivingNode::SetUp();
        if (IsSkipped()) return;
        const PointRecord& busy = project.AddPoint("Busy");
        project.OwnNode().cycleSize = kFastCycleMs;
        NodeConfig keeperConfig = WithLinkTasks(project, 2, "ArchiveMode=1");
        keeperConfig.OwnNode().cycleSize = kSlowCycleMs;
        plc.emplace(WithLinkTasks(project, 1, "ArchiveMode=0"), On(1));
        keeper.emplace(keeperConfig, On(2));
        busyNo = busy.pointNo;
    }

    // Puts the busy point into every packet of its node for a run of them.
    void RunBusy() {
        plc->Point(busyNo).status.Set(PointStatus::Calibration);
        plc->WaitCycles(kPacketsOfARun);
    }

    bool KeeperShowsHigh(bool active = true) {
        return WaitUntil(
            [&] { return keeper->Shm().eventRuntime[high.eventNo].state.Has(EventState::Active) == active; });
    }

    std::optional<TestNode> plc;
    std::optional<TestNode> keeper;
    int busyNo = 0;
};

// Were it to ask again for all that the peer still holds, the replayed points would crowd the event out of its HISTORY
// queue.
TEST_F(BusyOwner, RestartedAfterALongRunOfThePeerItShowsTheStateOfAnEventThatLongStoodStill) {
    plc->Write(level, 60);
    ASSERT_TRUE(KeeperShowsHigh()) << keeper->Journal();
    RunBusy();
    keeper->Kill();
    keeper->Start();
    EXPECT_TRUE(KeeperShowsHigh()) << keeper->Journal();
}

// Down or cut off while its peer ran on, it is sent more history than its HISTORY queue holds: after the present state
// when it was down, and alone after a break. The event changed early in it and stood still since.
TEST_F(BusyOwner, AfterALongDowntimeOrBreakItShowsThePresentStateOfPointsAndEvents) {
    const std::function<void()> interruptions[][2] = {
        {[&] { keeper->Kill(); }, [&] { keeper->Start(); }},
        {[&] { hosts[0]->SetConnected(false); }, [&] { hosts[0]->SetConnected(true); }},
    };
    int value = 10;
    for (const auto& [interrupt, resume] : interruptions) {
        plc->Write(level, value);
        ASSERT_TRUE(keeper->WaitForValue(level, value)) << keeper->Journal();
        ASSERT_TRUE(KeeperShowsHigh(false)) << keeper->Journal();

        interrupt();
        plc->Write(level, 60);
        plc->WaitCycles(2);
        RunBusy();
        resume();
        EXPECT_TRUE(KeeperShowsHigh()) << keeper->Journal();
        EXPECT_TRUE(keeper->WaitForValue(level, 60)) << keeper->Journal();
        EXPECT_TRUE(keeper->WaitForGood(level)) << keeper->Journal();
        // A line that waits for room in HISTORY holds up no turn, so no point it keeps is marked meanwhile.
        EXPECT_EQ(keeper->Journal().find("is LATE"), std::string::npos) << keeper->Journal();
        value += 10;
        plc->Point(busyNo).status.Clear(PointStatus::Calibration);
    }
}

}  // namespace
}  // namespace velmora
