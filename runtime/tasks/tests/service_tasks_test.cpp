#include <gmock/gmock.h>

#include <csignal>

#include "core/points/point_io.h"
#include "core/queues/direct_queue.h"
#include "core/queues/link_queues.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "tests/support/node/test_node.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

constexpr int kBroker = 2;
constexpr int kGenerator = 7;
constexpr int kWatchdog = 11;
constexpr int kJournal = 36;
constexpr int kManager = 57;

// Follows both queues from their first packets, as a task of the node would.
class QueueReader {
public:
    explicit QueueReader(TestNode& node) {
        EXPECT_EQ(LinkOpenPointsQueue(node.Shm(), kPointsQueueVersion, points_), 0);
        EXPECT_EQ(LinkOpenEventsQueue(node.Shm(), kEventsQueueVersion, events_), 0);
    }

    std::vector<double> ValuesOf(int pointNo) {
        std::vector<double> values;
        double last = 0;
        for (LinkPacket packet; LinkGetPointsPacket(points_, &last, packet) > 0;) {
            ForEachPackedPoint(packet.Bytes(), [&](int number, const PointRuntime& point) {
                if (number == pointNo) values.push_back(point.value);
            });
        }
        return values;
    }

    std::vector<unsigned> StatesOf(int eventNo) {
        std::vector<unsigned> states;
        double last = 0;
        for (LinkPacket packet; LinkGetEventsPacket(events_, &last, packet) > 0;) {
            ForEachPackedEvent(packet.Bytes(), [&](int number, const EventRuntime& event) {
                if (number == eventNo) states.push_back(event.state.Bits());
            });
        }
        return states;
    }

private:
    LinkQueue points_;
    LinkQueue events_;
};

TEST(ServiceTasks, ACommandRaisesAnEventThatIsAcknowledgedAndReturnsPastItsHysteresis) {
    NodeConfig config;
    config.AddTask(kManager, TaskGroup::Begin);
    config.AddTask(kBroker, TaskGroup::Link);
    PointRecord& level = config.AddPoint("Level");
    level.hLimit = 80;
    level.zoneAl = 2;
    level.deadband = 0.5;
    const EventRecord& high = config.AddEvent("Level", EventType::Limit, level);
    config.AddCondition(high, ConditionType::H).flags = ConditionFlags::AckRequired;

    TestNode node{config};
    MqQueue commands;
    ASSERT_EQ(DirectOpenQueue(node.Shm(), kMqVersion, commands), 0);
    const auto set = [&](double value) {
        DirectSetValue(commands, level.pointNo, value, kDirectLevel);
        ASSERT_TRUE(node.WaitForValue(level, value));
        node.WaitCycles();
    };

    set(80);
    const EventRuntime& event = node.Shm().eventRuntime[high.eventNo];
    DirectAckEvent(commands, high.eventNo, 1, event.ackCookie);
    for (const double value : {80.25, 78.5, 78.0}) set(value);

    QueueReader reader{node};
    EXPECT_THAT(reader.ValuesOf(level.pointNo), ElementsAre(0, 80, 78.5, 78));
    EXPECT_THAT(reader.StatesOf(high.eventNo), ElementsAre(0b001, 0b011, 0b111, 0b101));

    const PointRecord& added = config.AddPoint("Added");
    node.Reload(config);
    EXPECT_THAT(reader.ValuesOf(added.pointNo), ElementsAre(0));
}

TEST(ServiceTasks, LinesLoggedDuringShutdownReachTheFile) {
    NodeConfig config;
    config.AddTask(kBroker);
    TestNode node{config};
    const Process journal = Process::Open(node.Task(kJournal).processId);
    Process::Open(node.Administrator().Id()).RequestStop();
    ASSERT_TRUE(journal.WaitForEnd(kPatience));

    const std::string file = ReadWholeFile(node.DataFolder() / "velmora.log").value_or("");
    EXPECT_THAT(file, HasSubstr(" queuebroker   6 SHM update: points 0, events 0, disabled events 0\r\n"));
    EXPECT_THAT(file, HasSubstr(" Stopping system tasks\r\n"));
    EXPECT_THAT(file, HasSubstr(" Task debugjournal stopped\r\n"));
}

TEST(ServiceTasks, ThePointsOfAKilledGeneratorAreNotLeftGood) {
    for (const char* mode : {"-S", "-H"}) {
        SCOPED_TRACE(mode);
        NodeConfig config;
        config.AddTask(kGenerator, TaskGroup::Input);
        config.AddTask(kBroker, TaskGroup::Link);
        PointRecord& level = config.AddPoint("Level");
        level.euMin = 50;
        level.euMax = 60;
        TestNode node{config, {.taskCommands = {{kGenerator, std::string{"datagen -A$(ADM_ID) "} + mode}}}};
        ASSERT_TRUE(WaitUntil([&] { return node.Value(level) >= 50; })) << node.Journal();
        node.WaitCycles();
        ASSERT_FALSE(node.Status(level).Has(PointStatus::ConfigError));

        ASSERT_EQ(kill(node.Task(kGenerator).processId, SIGKILL), 0);
        EXPECT_TRUE(node.WaitForStatus(level, PointStatus::ConfigError)) << node.Journal();
        // The administrator journals the marks once it has made them: the status can be seen first.
        EXPECT_TRUE(
            node.WaitForJournal("Task \"datagen\" (ID 7) has ended unexpectedly, 1 points it kept are marked CFG"))
            << node.Journal();
    }
}

TEST(ServiceTasks, WhatTheQueueManagerRelaysIsNotGoodWhileItIsDownAndIsAgainWithItsNextRelay) {
    NodeConfig config;
    config.AddTask(kGenerator, TaskGroup::Input);
    TaskRecord& broker = config.AddTask(kBroker, TaskGroup::Link);
    broker.waitMode = TaskWaitMode::Soft;
    broker.waitTime = 50;  // ms; the cycle goes on without it
    PointRecord& level = config.AddPoint("Level");
    level.flags = PointFlags::History;
    level.euMin = 50;
    level.euMax = 60;
    PointRecord& computed = config.AddPoint("Computed");
    TestNode node{config, {.taskCommands = {{kGenerator, "datagen -A$(ADM_ID) -H"}}}};
    ASSERT_TRUE(WaitUntil([&] { return node.Value(level) >= 50; })) << node.Journal();
    ASSERT_TRUE(node.IsGood(level));

    const Process queueManager = Process::Open(node.Task(kBroker).processId);
    queueManager.Kill();
    ASSERT_TRUE(queueManager.WaitForEnd(kPatience));
    EXPECT_TRUE(node.WaitForStatus(level, kLostKeeperMark)) << node.Journal();
    EXPECT_TRUE(node.IsGood(computed)) << "no relay feeds it";
    EXPECT_TRUE(node.WaitForJournal("Task \"queuebroker\" (ID 2) is down, 1 points it relays are marked CFG"))
        << node.Journal();

    EXPECT_TRUE(node.WaitForGood(level)) << node.Journal();  // relayed by the one started in its place
}

// The test holds the POINTS queue while the generator puts packets and dies, so that the queue manager can pass them
// on only after the generator's points have been marked. It holds no other lock meanwhile.
TEST(ServiceTasks, HistoryThatAKilledGeneratorPutBeforeItsDeathLeavesItsPointMarked) {
    NodeConfig config;
    config.AddTask(kGenerator, TaskGroup::Input);
    TaskRecord& broker = config.AddTask(kBroker, TaskGroup::Link);
    broker.waitMode = TaskWaitMode::Soft;
    broker.waitTime = 50;  // ms; the cycle goes on without it
    PointRecord& level = config.AddPoint("Level");
    level.euMin = 50;
    level.euMax = 60;
    TestNode node{config, {.taskCommands = {{kGenerator, "datagen -A$(ADM_ID) -H"}}}};
    ASSERT_TRUE(WaitUntil([&] { return node.Value(level) >= 50; })) << node.Journal();
    LinkQueue points;
    ASSERT_EQ(LinkOpenPointsQueue(node.Shm(), kPointsQueueVersion, points), 0);

    double last = 0;
    const auto passedOnAsWritten = [&] {
        bool found = false;
        for (LinkPacket packet; LinkGetPointsPacket(points, &last, packet) > 0;) {
            ForEachPackedPoint(packet.Bytes(), [&](int number, const PointRuntime& point) {
                found = found || (number == level.pointNo && !point.status.Has(PointStatus::ConfigError));
            });
        }
        return found;
    };
    {
        const LinkQueueLock held{points};
        node.WaitCycles(2);
        ASSERT_EQ(kill(node.Task(kGenerator).processId, SIGKILL), 0);
        ASSERT_TRUE(node.WaitForStatus(level, PointStatus::ConfigError)) << node.Journal();
        passedOnAsWritten();  // all that came before
    }
    ASSERT_TRUE(WaitUntil(passedOnAsWritten)) << node.Journal();
    EXPECT_TRUE(node.Status(level).Has(PointStatus::ConfigError));
}

// There is no queue manager: the test makes the HISTORY queue and holds it, so that the generator is killed while it
// puts its first packet.
TEST(ServiceTasks, AGeneratorKilledWhileItPutsItsFirstHistoryLeavesItsPointMarked) {
    NodeConfig config;
    config.AddTask(kGenerator, TaskGroup::Input);
    const PointRecord& level = config.AddPoint("Level");
    TestNode node{config, {.taskCommands = {{kGenerator, "datagen -A$(ADM_ID) -H"}}}};
    LinkQueue history;
    ASSERT_EQ(LinkCreateHistoryQueue(node.Shm(), kHistoryQueueVersion, history), 0);
    {
        const LinkQueueLock held{history};
        ASSERT_TRUE(node.WaitForJournal("Task \"datagen\" (ID 7), process")) << node.Journal();
        ASSERT_TRUE(node.WaitForJournal("is LATE: no end of its turn")) << node.Journal();
        const Process generator = Process::Open(node.Task(kGenerator).processId);
        ASSERT_EQ(kill(generator.Id(), SIGKILL), 0);
        ASSERT_TRUE(generator.WaitForEnd(kPatience));
    }
    EXPECT_TRUE(node.WaitForStatus(level, PointStatus::ConfigError)) << node.Journal();
}

TEST(ServiceTasks, AStalledCycleGivesOneLineAndOneRunOfTheScriptAndTheWatchdogEndsWithItsAdministrator) {
    const ScratchFolder folder;
    const fs::path script = folder / "stalled";
    ASSERT_TRUE(ReplaceFile(script, "#!/bin/sh\necho run >> '" + (folder / "runs").string() + "'\n"));
    fs::permissions(script, fs::perms::owner_all);

    NodeConfig config;
    config.AddTask(kBroker);
    config.AddTask(kWatchdog, TaskGroup::End);
    config.AddChain({{1400, 12}});
    const std::string arguments = "-z0 -b " + fs::relative(script, ProgramsFolder()).string();
    TestNode node{config, {.taskArguments = {{kWatchdog, arguments}}}};
    EXPECT_THAT(node.Journal(), HasSubstr("Device 1 disabled: Watchdog PC type 12 not supported"));

    // A task that stands no longer holds the cycle, which goes on without it: the cycle stands with its administrator.
    HeldProcess administrator{node.Administrator().Id()};
    ASSERT_TRUE(administrator);
    ASSERT_TRUE(node.WaitForJournal("*** End of tasks report ***"));
    for (int wakeUp = 0; wakeUp < 3; ++wakeUp) node.SetLogLevel(kWatchdog, 6);  // none may report it again
    ASSERT_TRUE(administrator.Continue());
    ASSERT_TRUE(node.WaitForJournal("Extreme situation is canceled, cycle is RESTORED"));

    EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(folder / "runs") == "run\n"; }));
    EXPECT_THAT(ReadWholeFile(node.DataFolder() / "extreme.log").value_or(""),
                MatchesRegex("Extreme stop: [^\r]+\r\n"));
    EXPECT_THAT(node.Journal(), ContainsRegex("   1    2 +[0-9]+  HARD  1000 [^\n]* queuebroker\n"));

    const Process watchdog = Process::Open(node.Task(kWatchdog).processId);
    Process::Open(node.Administrator().Id()).Kill();
    EXPECT_TRUE(watchdog.WaitForEnd(kPatience));
    EXPECT_THAT(node.Journal(), HasSubstr("watchdog: Unexpected runtimeadmin termination"));
}

}  // namespace
}  // namespace velmora
