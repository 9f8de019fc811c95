// The station's own order of the events of one wake-up.
#include <gtest/gtest.h>

#include "desktop/operatorview/station.h"
#include "platform/os/cp1251.h"
#include "runtime/tasks/testing/stepped_node.h"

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

}  // namespace
