// The station as its node runs it, on a display of its own that needs no screen: its configuration loads, a damaged
// scheme is told and the others load, a new source is taken, a frozen station does not hold up the cycle, and the
// station ends with its administrator.
#include <gtest/gtest.h>

#include <csignal>

#include "desktop/operatorview/station.h"
#include "platform/os/cp1251.h"
#include "platform/os/process.h"
#include "tests/support/node/test_node.h"
#include "tests/support/wait_until.h"

using namespace velmora;

namespace {

constexpr std::string_view kEmptyScheme =
    "object Empty: TScheme\r\n  Left = 0\r\n  Top = 0\r\n  Width = 0\r\n  Height = 0\r\nend\r\n";

class StationNode : public testing::Test {
protected:
    StationNode() {
        config.AddPoint("LEVEL");
        TaskRecord& station = config.AddTask(kStationTaskId, TaskGroup::Hmi);
        station.waitMode = TaskWaitMode::Soft;
        station.waitTime = 100;
        config.AddScheme("Main", kEmptyScheme);
        SchemeRecord& damaged = config.AddScheme("Damaged", kEmptyScheme);
        damaged.srcCrc32 ^= 1;
    }

    TestNode Start() {
        return TestNode{config,
                        {.taskArguments = {{kStationTaskId, "-g 10"}}, .environment = {"QT_QPA_PLATFORM=offscreen"}}};
    }

    NodeConfig config;
};

TEST_F(StationNode, LoadsItsSchemesTellsTheDamagedOneAndTakesANewSource) {
    TestNode node = Start();
    ASSERT_TRUE(node.WaitForJournal("Конфигурация обновлена: мнемосхем 1, игнорировано 1"_cp)) << node.Journal();
    EXPECT_NE(node.Journal().find("\"Damaged\" (номер 2): код мнемосхемы поврежден (ошибка CRC)"_cp),
              std::string::npos);

    config.SetBlob(config.Get<SchemeRecord>(1), std::string{kEmptyScheme} + "\r\n");
    node.Reload(config);
    EXPECT_TRUE(node.WaitForJournal("Обновлен код мнемосхемы \"Main\" (номер 1)"_cp)) << node.Journal();

    EXPECT_EQ(node.Stop(), 0);
    EXPECT_NE(node.Journal().find("Задача operatorview остановлена"_cp), std::string::npos) << node.Journal();
}

TEST_F(StationNode, AFrozenStationDoesNotHoldUpTheCycleAndTheStationEndsWithItsAdministrator) {
    TestNode node = Start();
    ASSERT_TRUE(node.WaitForJournal("Конфигурация обновлена"_cp)) << node.Journal();
    const int pid = node.Task(kStationTaskId).processId;
    ASSERT_GT(pid, 0);
    Process station = Process::Open(pid);
    HeldProcess held{pid};
    ASSERT_TRUE(held);
    node.WaitCycles(5);
    ASSERT_TRUE(held.Continue());

    node.Kill();
    EXPECT_TRUE(station.WaitForEnd(Deadline{std::chrono::seconds{10}}));
}

// No WORK event comes from a held administrator: the station sees the standstill between them, and says when it ends.
TEST_F(StationNode, SeesItsAdministratorsCycleStandStillWithoutAWorkEvent) {
    config.OwnNode().environment = "HangTime=1000";
    TestNode node = Start();
    ASSERT_TRUE(node.WaitForJournal("Конфигурация обновлена"_cp)) << node.Journal();
    HeldProcess administrator{node.Administrator().Id()};
    ASSERT_TRUE(administrator);
    const bool seen = node.WaitForJournal("The work cycle has stood still at cycle");
    ASSERT_TRUE(administrator.Continue());
    EXPECT_TRUE(seen) << node.Journal();
    EXPECT_TRUE(node.WaitForJournal("The work cycle goes on at cycle")) << node.Journal();
}

// Told to end while its administrator is held, the station ends without waiting for it.
TEST_F(StationNode, EndsOnSigtermWhileItsAdministratorIsHeld) {
    config.OwnNode().environment = "HangTime=1000";
    TestNode node = Start();
    ASSERT_TRUE(node.WaitForJournal("Конфигурация обновлена"_cp)) << node.Journal();
    Process station = Process::Open(node.Task(kStationTaskId).processId);
    HeldProcess administrator{node.Administrator().Id()};
    ASSERT_TRUE(administrator);
    ASSERT_TRUE(node.WaitForJournal("The work cycle has stood still at cycle")) << node.Journal();
    ASSERT_TRUE(station.Signal(SIGTERM));
    const bool ended = station.WaitForEnd(Deadline{std::chrono::seconds{20}});
    ASSERT_TRUE(administrator.Continue());
    EXPECT_TRUE(ended) << node.Journal();
}

}  // namespace
