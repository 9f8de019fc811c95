// The station's own order of the events of one wake-up, and its end where no display answers.
#include <gtest/gtest.h>

#include "desktop/operatorview/station.h"
#include "platform/os/cp1251.h"
#include "runtime/tasks/testing/stepped_node.h"
#include "tests/support/x_server.h"

using namespace velmora;

namespace {

TEST(StationEvents, AStopThatComesWithWorkAndCfgEndsTheStationAfterThem) {
    SteppedNode node;
    node.List(kStationTaskId, "operatorview");
    ChildProcess& station = node.Adopt(kStationTaskId, ChildProcess{SteppedNode::Command({"operatorview", "-g12"}),
                                                                    {.environment = {"QT_QPA_PLATFORM=offscreen"}}});
    node.Send(kStationTaskId, TaskEvt::Stop, SignalFlags::NoWake);
    node.Send(kStationTaskId, TaskEvt::Cfg, SignalFlags::NoWake);
    node.Send(kStationTaskId, TaskEvt::Work);
    EXPECT_EQ(station.Wait(), 0) << station.Errors();

    const std::string journal = node.JournalText();
    const size_t stop = journal.find("Принято событие STOP 1 раз"_cp);
    const size_t work = journal.find("Принято событие WORK 1 раз"_cp);
    const size_t cfg = journal.find("Принято событие CFG 1 раз"_cp);
    const size_t end = journal.find("Остановка по событию STOP"_cp);
    ASSERT_NE(end, std::string::npos) << journal;
    EXPECT_LT(stop, work) << journal;
    EXPECT_LT(work, cfg) << journal;
    EXPECT_LT(cfg, end) << journal;
}

TEST(StationEvents, WhereTheXServerDoesNotAnswerTheStationEndsWithItsLine) {
    const SilentXServer silent;
    const ChildProcess station{
        {"operatorview", "-A", "3"},
        {.environment = {"DISPLAY=" + silent.Display(), "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY="}}};
    EXPECT_EQ(station.Wait(), 1);
    EXPECT_EQ(station.Errors(),
              "operatorview: " + ToUtf8("Нет дисплея для окон мнемосхем: задача завершена"_cp) + "\n");
}

}  // namespace
