// The operator's commands as the control manager receives them: journalled, queued on a DIRECT queue of the test's
// own, and answered false when the queue is missing or full.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "core/queues/direct_queue.h"
#include "core/shm/standstill_watch.h"
#include "desktop/operatorview/control_commands.h"
#include "desktop/operatorview/tests/fake_station.h"
#include "platform/controls/services/main_thread.h"
#include "platform/os/bytes.h"
#include "platform/os/cp1251.h"
#include "tests/support/log_capture.h"

using namespace velmora;

namespace {

class ControlCommands : public testing::Test {
protected:
    ControlCommands() { Station().shm->root->admId = 900 + static_cast<int>(::getpid() % 90); }

    ~ControlCommands() override {
        ForgetCommandOutcomes();
        if (Station().directOpen) DirectCloseQueue(Station().directQueue);
        Station().directOpen = false;
        if (created) DirectCloseQueue(manager);
    }

    void CreateQueue() {
        ASSERT_GE(DirectCreateQueue(Station().Tables(), kMqVersion, manager), 0);
        created = true;
    }

    // The commands queued so far, as the control manager takes them.
    std::vector<DirectCommand> Received() {
        std::vector<DirectCommand> commands;
        DirectCommand command;
        while (DirectReceiveMsg(manager, command, 0) > 0) commands.push_back(command);
        return commands;
    }

    test::FakeStation station;
    MqQueue manager;
    bool created = false;
    LogCapture log{kLogDebug};
};

TEST_F(ControlCommands, EachCommandIsJournalledAndQueuedOnceTheQueueOpens) {
    CreateQueue();
    EXPECT_TRUE(SendSetValueCommand(17, 2, 12));
    EXPECT_TRUE(SendSetStatusCommand(3, 0x10000, 2));
    EXPECT_TRUE(SendSetStatusCommand(3, 0x200000, 7));
    EXPECT_TRUE(SendAckEventCommand(5, 9));

    const std::string text = log.Text();
    for (const char* line : {"Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка 17, значение 12, тип УРОВЕНЬ\n"_cp,
                             "Команда управления УСТАНОВИТЬ СТАТУС, точка 3, маска 0x00010000, тип СБРОСИТЬ\n"_cp,
                             "Команда управления УСТАНОВИТЬ СТАТУС, точка 3, маска 0x00200000, тип 7\n"_cp,
                             "Команда управления КВИТИРОВАТЬ СОБЫТИЕ, событие 5, код квитирования 9\n"_cp}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    const std::vector<DirectCommand> commands = Received();
    ASSERT_EQ(commands.size(), 4U);
    EXPECT_EQ(commands[0].code, DirectCommandCode::SetValue);
    EXPECT_EQ(commands[0].number, 17);
    EXPECT_EQ(commands[0].mode, kDirectLevel);
    EXPECT_EQ(commands[0].value, 12);
    EXPECT_EQ(commands[1].code, DirectCommandCode::SetStatus);
    EXPECT_EQ(commands[1].statusMask, 0x10000U);
    EXPECT_EQ(commands[1].mode, kDirectStatusClear);
    // Nobody is logged on through the table: the acknowledging user is 0.
    EXPECT_EQ(commands[3].code, DirectCommandCode::AckEvent);
    EXPECT_EQ(commands[3].mode, 0);
    EXPECT_EQ(commands[3].cookie, 9);
}

TEST_F(ControlCommands, AMissingOrFullQueueCostsALineAndAFalseAnswer) {
    EXPECT_FALSE(SendSetValueCommand(1, 1, 0));
    EXPECT_NE(log.Text().find("Ошибка отправки команды в очередь управления. Код ошибки "_cp), std::string::npos);

    CreateQueue();
    while (SendSetValueCommand(1, 1, 0)) {
    }
    EXPECT_NE(log.Text().find("Ошибка отправки команды в очередь управления. Очередь управления переполнена\n"_cp),
              std::string::npos);
    EXPECT_FALSE(SendAckEventCommand(1, 1));
}

// The control manager answers each command; the station shows each one that was not carried out, once, and one that
// its owner may have carried out as not confirmed, once the work cycle has ended.
TEST_F(ControlCommands, ACommandThatIsNotCarriedOutIsShownInABoxOnceItsOutcomeComes) {
    CreateQueue();
    ASSERT_TRUE(SendSetValueCommand(17, 2, 12));
    ASSERT_TRUE(SendAckEventCommand(5, 9));
    ASSERT_TRUE(SendSetValueCommand(18, 2, 13));
    const auto answer = [&](DirectResult result) {
        DirectCommand command;
        MqSlot sender;
        ASSERT_GT(MqReceive(manager, WritableBytesOf(command), 0, &sender), 0);
        ASSERT_EQ(sender.kind, MqKind::Synchronous);
        ASSERT_GT(MqReply(manager, BytesOf(DirectOutcome{.result = result, .nodeNo = 2}), -1, sender), 0);
    };
    ReportCommandOutcomes();
    EXPECT_TRUE(station.boxes.empty());
    EXPECT_TRUE(CommandOutcomesAwaited());  // the task thread asks for them between cycles
    answer(DirectResult::NoConnection);
    answer(DirectResult::Confirmed);
    answer(DirectResult::Unanswered);
    ReportCommandOutcomes();
    ReportCommandOutcomes();
    EXPECT_FALSE(CommandOutcomesAwaited());
    // Not from the work cycle, which would wait with the box for the operator and have the station taken for hung.
    EXPECT_TRUE(station.boxes.empty());
    EXPECT_NE(log.Text().find("точка 17 не выполнена"_cp), std::string::npos);
    RunPostedCalls();

    const std::string shown[] = {
        "Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка 17 не выполнена: нет связи с узлом 2"_cp,
        "Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка 18 не подтверждена: узел 2 не ответил вовремя, выполнил ли он её"_cp};
    ASSERT_THAT(station.boxes, testing::ElementsAreArray(shown));
    for (const std::string& text : shown) EXPECT_NE(log.Text().find(text), std::string::npos);
}

// A command that no handle is left to follow still goes, and the operator is told that its outcome is unknown.
TEST_F(ControlCommands, ACommandWhoseOutcomeCannotBeFollowedIsShownAsNotConfirmed) {
    CreateQueue();
    for (int pointNo = 1; pointNo <= 9; ++pointNo) ASSERT_TRUE(SendSetValueCommand(pointNo, 2, pointNo));
    EXPECT_EQ(Received().size(), 9U);
    RunPostedCalls();
    const std::string shown =
        "Команда управления УСТАНОВИТЬ ЗНАЧЕНИЕ, точка 9 не подтверждена: исход неизвестен, ответ диспетчера команд не "
        "ожидается"_cp;
    EXPECT_THAT(station.boxes, testing::ElementsAre(shown));
    EXPECT_NE(log.Text().find(shown), std::string::npos);
}

// Whether the node takes a command is for its control manager to say, which answers at once while its cycle stands:
// the station sends each one, also while it sees the cycle stand still and in the cycle after, when the node takes it
// again.
TEST_F(ControlCommands, EachCommandIsSentWhileTheCycleStandsStillForTheNodeToDecide) {
    CreateQueue();
    station.header.nodeNo = 1;
    station.AddPoint(2, 12).nodeNo = 1;
    station.events[4].nodeNo = 0;
    // A cycle that began long before the longest standstill of a healthy one.
    station.header.cycleState = CycleState::Work;
    station.header.cycleNo = 5;
    station.header.cycleStamp = 1;
    const std::unique_ptr<SegmentHeader, decltype([](SegmentHeader* header) {
                              header->cycleState = CycleState::None;
                              CycleIsMoving(Station().cycle, Station().Tables());
                          })>
        restAtEnd{&station.header};
    ASSERT_FALSE(CycleIsMoving(Station().cycle, Station().Tables()));

    EXPECT_TRUE(SendSetValueCommand(2, 2, 12));
    EXPECT_TRUE(SendSetStatusCommand(2, 0x10000, 1));
    EXPECT_TRUE(SendAckEventCommand(4, 9));
    station.header.cycleNo = 6;
    ASSERT_FALSE(CycleIsMoving(Station().cycle, Station().Tables()));
    EXPECT_TRUE(SendSetValueCommand(2, 2, 13));
    EXPECT_EQ(Received().size(), 4U);
    RunPostedCalls();
    EXPECT_TRUE(station.boxes.empty());
}

}  // namespace
