#include <gmock/gmock.h>

#include <csignal>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "drivers/field/frameslave/responder.h"
#include "drivers/field/frameslave/tests/master.h"
#include "tests/support/child_process.h"
#include "tests/support/node/test_node.h"

namespace velmora::ft3 {
namespace {

constexpr int kQueueBroker = 2;
constexpr int kFrameGate = 3;
constexpr int kControlManager = 57;

auto SeesTheLineRead(TestNode& node) {
    return [&node] { return node.Journal().find("FT3 Marker not found") != std::string::npos; };
}

// A station that serves one point, Level, at 1.5, to a master that has been told of it; the node's environment given.
struct LevelStation {
    LevelStation(std::string_view environment, bool takesCommands) : config{Tasks(environment, takesCommands)} {}

    void Start() {
        ASSERT_TRUE(master.WaitUntilTheLineReads(SeesTheLineRead(node)));
        node.Write(level, 1.5);
        node.WaitCycles(2);
        EXPECT_THAT(master.Next(kDataClass1), testing::MatchesRegex("08 01 .* 42 00 .* 00 00 C0 3F")) << node.Journal();
    }

    // The master's next poll of class 1 data, and the answer, or nothing after `patience`.
    std::string Polled(std::chrono::seconds patience) {
        master.fcb ^= kFcbOrMore;
        master.Send(kDataClass1 | master.fcb);
        return master.Reply(Deadline{patience});
    }

    TestMaster master;
    NodeConfig config;
    const PointRecord& level = Published(config.AddPoint("Level", TBasicType::Real));
    TestNode node{config};

private:
    static NodeConfig Tasks(std::string_view environment, bool takesCommands) {
        NodeConfig tasks;
        tasks.OwnNode().environment = environment;
        if (takesCommands) tasks.AddTask(kControlManager, TaskGroup::Begin);
        tasks.AddTask(kQueueBroker, TaskGroup::Link);
        tasks.AddTask(kFrameGate, TaskGroup::Serv, "UseParamNo=1");
        return tasks;
    }

    PointRecord& Published(PointRecord& point) {
        NodeConfig::Publish(
            point, config.AddChain({{2, master.pty.Path()}, {18, 1}, {1200}, {1001, 0x42}}, DeviceGroup::DataServer));
        return point;
    }
};

TEST(FrameGate, ServesAndCommandsOnlyPublishedPoints) {
    TestMaster master;
    NodeConfig config;
    config.AddTask(kControlManager, TaskGroup::Begin);
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFrameGate, TaskGroup::Serv, "UseParamNo=1");
    const PointRecord& level = config.AddPoint("Level", TBasicType::Real);
    config.AddPoint("Secret").infoLevel = InfoLevel::ProjectNodes;
    for (const int slave : {1, 2}) {
        const std::vector<DeviceRow> chain{{2, master.pty.Path()}, {18, slave}, {1200}, {1001, 0x42}};
        NodeConfig::Publish(level, config.AddChain(chain, DeviceGroup::DataServer));
    }
    TestNode node{config};
    ASSERT_TRUE(master.WaitUntilTheLineReads(SeesTheLineRead(node)));
    EXPECT_TRUE(node.WaitForJournal("Unable to open line " + master.pty.Path()));

    EXPECT_EQ(master.Next(kSetData, "06 01 00 00 00 C0 3F"), "00");
    ASSERT_TRUE(node.WaitForValue(level, 1.5)) << node.Journal();
    node.WaitCycles(2);
    EXPECT_THAT(master.Next(kDataClass1), testing::MatchesRegex("08 01 .* 42 00 .* 00 00 C0 3F"));
    EXPECT_THAT(master.Next(kDataAddr, "01 00"), testing::EndsWith("00 00 C0 3F"));

    EXPECT_EQ(master.Next(kSetData, "06 02 00 00 00 C0 3F"), "01");
    EXPECT_EQ(master.Next(kDataAddr, "02 00"), "01");
    EXPECT_EQ(master.Next(kDataAddr, "FF FF"), "01");
}

// A command waits for its outcome, for another node's point up to seconds; here the control manager is held still,
// which keeps it waiting as a silent peer would. The task's own work goes on meanwhile: a new configuration, which
// takes the lock of the commands, is taken at once.
TEST(FrameGate, ACommandWaitingForItsOutcomeHoldsUpNotTheTask) {
    TestMaster master;
    NodeConfig config;
    config.AddTask(kControlManager, TaskGroup::Begin);
    config.AddTask(kQueueBroker, TaskGroup::Link);
    config.AddTask(kFrameGate, TaskGroup::Serv, "UseParamNo=1");
    const PointRecord& level = config.AddPoint("Level", TBasicType::Real);
    NodeConfig::Publish(
        level, config.AddChain({{2, master.pty.Path()}, {18, 1}, {1200}, {1001, 0x42}}, DeviceGroup::DataServer));
    TestNode node{config};
    ASSERT_TRUE(master.WaitUntilTheLineReads(SeesTheLineRead(node)));
    const int manager = ProgramOfHome("controlmgr", node.Home());
    ASSERT_NE(manager, 0);
    HeldProcess held{manager};
    ASSERT_TRUE(held);
    auto answer = std::async(std::launch::async, [&] { return master.Next(kSetData, "06 01 00 00 00 C0 3F"); });
    ASSERT_TRUE(node.WaitForJournal("FRAMESLAVE: control command SET VALUE, point 1, value 1.5"));
    node.ClearJournal();
    node.Signal(kFrameGate, TaskEvt::Cfg);
    ASSERT_TRUE(node.WaitForJournal("SHM update: input points 0"));
    // Before the command has ended in any way: the administrator ends the held control manager only later.
    const std::string journal = node.Journal();
    const std::size_t configured = journal.find("SHM update: input points 0");
    for (const char* end : {"Unable to send command", "No answer from the control manager", "is not carried out"}) {
        EXPECT_GT(journal.find(end), configured) << end;
    }
    EXPECT_EQ(answer.wait_for(std::chrono::seconds{0}), std::future_status::timeout);
    (void)held.Continue();
    answer.wait();
}

// Held up, the task renews the image no more: the station answers nothing, so that the master finds it lost rather than
// being told that nothing has changed, until a task has its turns again.
TEST(FrameGate, AServerHeldUpAnswersNothingUntilItHasItsTurnsAgain) {
    LevelStation station{"HangTime=5000", true};
    ASSERT_NO_FATAL_FAILURE(station.Start());
    [[maybe_unused]] auto& [master, config, level, node] = station;

    const int server = node.Task(kFrameGate).processId;
    HeldThread held{server};
    if (held.Refused()) GTEST_SKIP() << "this machine lets no process trace another";
    ASSERT_TRUE(held);
    node.Write(level, 2.5);
    ASSERT_TRUE(node.WaitForJournal(StrPrintf("process %d, is LATE", server))) << node.Journal();
    EXPECT_EQ(station.Polled(std::chrono::seconds{2}), "") << node.Journal();

    ASSERT_TRUE(node.WaitForJournal(StrPrintf("process %d, is HUNG", server))) << node.Journal();
    held.Release();
    EXPECT_TRUE(WaitUntil([&] { return station.Polled(std::chrono::seconds{1}).ends_with("00 00 20 40"); }))
        << node.Journal();
}

// A held administrator stands the whole cycle still, and nothing renews the image while no task is late. Once the cycle
// has stood still longer than any healthy cycle can (3 s here), the station answers nothing; once the cycle goes on,
// it answers with the value of the moment.
TEST(FrameGate, AHeldAdministratorsStationAnswersNothingUntilItsCycleGoesOn) {
    LevelStation station{"HangTime=1000", false};
    ASSERT_NO_FATAL_FAILURE(station.Start());
    [[maybe_unused]] auto& [master, config, level, node] = station;

    const int administrator = node.Administrator().Id();
    HeldProcess held{administrator};
    ASSERT_TRUE(held);
    node.Write(level, 2.5);
    EXPECT_TRUE(WaitUntil([&] { return station.Polled(std::chrono::seconds{1}).empty(); },
                          Deadline{std::chrono::seconds{3 + 10}}))
        << node.Journal();

    ASSERT_TRUE(held.Continue());
    EXPECT_TRUE(WaitUntil([&] { return station.Polled(std::chrono::seconds{1}).ends_with("00 00 20 40"); }))
        << node.Journal();
}

}  // namespace
}  // namespace velmora::ft3
