#include "core/log/log.h"
#include "tools/viewers/tests/viewed_node.h"

namespace velmora {
namespace {

using TaskView = ViewedNode;

TEST_F(TaskView, ShowsCycleTasksAndSystemTasks) {
    const std::string brokerProcess = std::to_string(node.Task(kQueueBrokerKind).processId);
    ExpectRuns({
        {{"taskview", "broker"},
         {"Group:            LINK\n", "Supported Events: CFG WORK STOP ",
          "Process ID:       " + brokerProcess + " \n"}},
        {{"taskview", "-p", brokerProcess}, {"Found 1 task(s).\n"}},
        {{"taskview", "-C", "-p", brokerProcess}, {"Found 2 task(s).\n"}},
        {{"taskview", "-r"}, {"STATE NEXT\n   0 ", "\n   2   57 "}},
        {{"taskview", "-R", "-r"}, {"configloader"}},
        {{"taskview", "-C", "-r"}, {"Conf SHM hasn't required Tasks Area.\n"}, 1},
    });
}

TEST_F(TaskView, ChangesTheLogLevelAndSendsEvents) {
    const TaskRuntime& control = node.Task(kControlManagerKind);
    ExpectRuns({
        {{"taskview", "-g", "debug", "control"}},
        {{"taskview", "-e", "31", "broker"}, {"Task \"broker\" ID (2) does not support event 31.\n"}},
    });
    EXPECT_EQ(int{control.logLevel}, kLogDebug);
    EXPECT_TRUE(WaitUntil([&] { return control.received[Underlying(TaskEvt::LogSet)] == 1; }));
    EXPECT_TRUE(node.WaitForJournal("sent 31 event to task \"broker\" (ID 2)"));
}

// The administrator sets both flags when it has given up bringing the task back.
TEST_F(TaskView, ATaskLeftStoppedShowsAsFailedAndSoDoesItsNode) {
    node.Task(kControlManagerKind).flags.Set(TaskFlags::Failed);
    node.Shm().root->flags.Set(RootEntryFlags::TaskFailed);
    ExpectRuns({
        {{"taskview", "control"}, {"Flags:            FAILED \n"}},
        {{"taskview", "-r", "control"}, {"FAILED   "}},
        {{"adminview", "-r"}, {" FAILED\n"}},
        {{"adminview"}, {"Work SHM Flags:   READY FAILED \n", "Runtime Status:   FAILED\n"}},
    });
}

}  // namespace

}  // namespace velmora
