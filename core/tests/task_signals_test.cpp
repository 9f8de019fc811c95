#include "core/shm/task_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include "core/shm/app_instance.h"
#include "core/tests/scratch_runtime.h"

namespace velmora {
namespace {

// A task as the library expects one, in a process that attaches by itself.
int RunTask(int index) {
    ShmHandle shm;
    IpcEventRecord event{};
    if (ShmOpen(ScratchRuntime::kAdmId, kShmVersion, {}, shm) < 0) return 1;
    if (ShmRegisterTask(shm.taskRuntime, index, kCycleTaskEvents, event) < 0) return 2;
    ShmSetTaskStatus(shm.taskRuntime, index, TaskStatus::Ready);
    while (IpcWaitEvent(event, -1) == 1) {
        if (ShmRecvTaskSignal(shm.taskRuntime, index, TaskEvt::Stop)) return ShmUnregisterTask(shm.taskRuntime, index);
        if (ShmRecvTaskSignal(shm.taskRuntime, index, TaskEvt::Work) == 0) continue;
        ShmSetTaskStatus(shm.taskRuntime, index, TaskStatus::Work);
        shm.pointRuntime[1].value += 1;
        ShmSetTaskStatus(shm.taskRuntime, index, TaskStatus::Ready);
    }
    return 3;
}

class TaskSignals : public testing::Test {
protected:
    TaskSignals() { ShmRegisterTask(table_, 0, TaskEvtMask(TaskEvt::Status, TaskEvt::Work), event_); }
    ~TaskSignals() override { ShmUnregisterTask(table_, 0); }

    // Sleeps on the event as the administrator does, so a lost wake-up fails the test.
    bool WaitForReports(int count) {
        while (count > 0 && IpcWaitEvent(event_, std::chrono::milliseconds{kPatience}.count()) == 1) {
            count -= ShmRecvTaskSignal(table_, 0, TaskEvt::Status);
        }
        return count == 0;
    }

    ScratchRuntime runtime_;
    TaskTable table_ = runtime_.Shm().taskRuntime;
    IpcEventRecord event_{};
};

TEST_F(TaskSignals, TaskWorksReportsReadyAndCannotBeSignalledOnceKilled) {
    const ChildProcess task = ChildProcess::Fork([] { return RunTask(1); });
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(table_[1].processId, task.Id());

    table_[0].statusCycle = 7;
    EXPECT_EQ(ShmSendTaskSignal(table_, 1, TaskEvt::Work), 1);
    ASSERT_TRUE(WaitForReports(2));
    EXPECT_EQ(runtime_.Shm().pointRuntime[1].value, 1);
    EXPECT_EQ(table_[1].status, TaskStatus::Ready);
    EXPECT_EQ(table_[1].statusCycle, 7);
    EXPECT_GT(table_[1].workTime, 0);

    EXPECT_FAILS(ShmSetTaskStatus(table_, 1, TaskStatus::Error), 0, kEACCES);
    EXPECT_FAILS(ShmUnregisterTask(table_, 1), -1, kEACCES);

    task.Kill();
    EXPECT_EQ(ShmSendTaskSignal(table_, 1, TaskEvt::Work), -1);
    EXPECT_EQ(ShmRecvTaskSignal(table_, 1, TaskEvt::Work), 1);
}

TEST_F(TaskSignals, StoppedTaskFreesItsRecord) {
    const ChildProcess task = ChildProcess::Fork([] { return RunTask(2); });
    ASSERT_TRUE(WaitForReports(1));
    EXPECT_EQ(ShmSendTaskSignalMask(table_, 2, TaskEvtMask(TaskEvt::Stop, TaskEvt::Usr1)), 1);
    EXPECT_EQ(task.Wait(), 0);
    EXPECT_TRUE(WaitForReports(1));
    EXPECT_EQ(table_[2].status, TaskStatus::Stop);
    EXPECT_EQ(table_[2].processId, kNoProcess);
    EXPECT_EQ(table_[2].runCount, 0);
    EXPECT_EQ(ShmRecvTaskSignal(table_, 2, TaskEvt::Usr1), 0);
}

TEST_F(TaskSignals, EventsAreCountedAcrossProcessesAndTheWrapOfTheCounter) {
    constexpr int kPosts = 200'000;
    table_[0].sent[Underlying(TaskEvt::Work)] = table_[0].received[Underlying(TaskEvt::Work)] = 0xFFFFFFF0;
    const auto post = [&] {
        for (int i = 0; i < kPosts; ++i) ShmSendTaskSignal(table_, 0, TaskEvt::Work, 1, SignalFlags::NoWake);
        return 0;
    };
    const ChildProcess other = ChildProcess::Fork(post);
    post();
    ASSERT_EQ(other.Wait(), 0);

    EXPECT_EQ(ShmSendTaskSignal(table_, 0, TaskEvt::Usr1), 0);
    EXPECT_EQ(IpcWaitEvent(event_, 0), 0);
    EXPECT_EQ(ShmRecvTaskSignal(table_, 0, TaskEvt::Work, SignalFlags::Peek), 2 * kPosts);
    EXPECT_EQ(ShmRecvTaskSignal(table_, 0, TaskEvt::Work), 2 * kPosts);
    EXPECT_EQ(ShmRecvTaskSignal(table_, 0, TaskEvt::Work), 0);
    EXPECT_FAILS(ShmSendTaskSignal(table_, 4, TaskEvt::Work), -1, kEINVAL);
    EXPECT_FAILS(ShmRecvTaskSignal(table_, 0, TaskEvt{32}), -1, kEINVAL);
}

TEST_F(TaskSignals, OneWaitServesTwoRecordsAndASocket) {
    const TaskTable rootTasks = runtime_.Shm().root->taskRuntime;
    IpcEventRecord mainEvent{};
    ASSERT_EQ(ShmRegisterTask(rootTasks, 0, TaskEvtMask(TaskEvt::Stop), mainEvent), 0);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const Descriptor near{ends[0]};
    const Descriptor far{ends[1]};

    const auto wokenBy = [&](const std::function<int()>& action) {
        const ChildProcess other = ChildProcess::Fork(action);
        return WaitAny({IpcEventDescriptor(event_), IpcEventDescriptor(mainEvent), near.Fd()}, kPatience);
    };
    EXPECT_EQ(wokenBy([&] { return static_cast<int>(write(far.Fd(), "x", 1)); }), 2);
    char byte = 0;
    EXPECT_EQ(read(near.Fd(), &byte, 1), 1);
    EXPECT_EQ(wokenBy([&] { return ShmSendTaskSignal(rootTasks, 0, TaskEvt::Stop); }), 1);
    EXPECT_EQ(IpcWaitEvent(mainEvent, 0), 1);
    EXPECT_EQ(wokenBy([&] { return ShmSendTaskSignal(table_, 0, TaskEvt::Work); }), 0);
    ShmUnregisterTask(rootTasks, 0);
}

TEST_F(TaskSignals, FindSkipsFreeSlots) {
    const TaskRecord tasks[] = {{.taskId = 23}, {.taskNo = 1, .taskId = 2}, {.taskNo = 2, .taskId = 23}};
    EXPECT_EQ(ShmFindTask(tasks, 23), 2);
    EXPECT_FAILS(ShmFindTask(tasks, 5), -1, kENOENT);
}

TEST(AppInstance, SecondInstanceIsTurnedAwayAndWakesTheFirstUntilThatOneDies) {
    const ScopedHome home;
    const ChildProcess first = ChildProcess::Fork([] {
        IpcEventRecord activation{};
        if (AppInitInstance(3, "plcvm", &activation) != 1) return 1;
        do {
            if (write(STDOUT_FILENO, "up;", 3) != 3) return 2;
        } while (IpcWaitEvent(activation, -1) == 1);
        return 3;
    });
    ASSERT_TRUE(first.WaitForOutput("up;"));
    EXPECT_EQ(AppInitInstance(3, "plcvm"), 0);
    EXPECT_TRUE(first.WaitForOutput("up;up;"));
    EXPECT_EQ(AppInitInstance(4, "plcvm"), 1);
    first.Kill();
    EXPECT_EQ(AppInitInstance(3, "plcvm"), 1);
    EXPECT_EQ(AppDoneInstance(), 0);
}

TEST(AppInstance, StartupMessagesShowTheLatestLevelWithOneFinalDot) {
    const ChildProcess program = ChildProcess::Fork([] {
        AppLogMsg("Silent");
        AppLogProc(kLogUsage, "Usage\n");
        AppLogProc(kLogFatal, "One.\n");
        AppLogProc(kLogWarning, "Dropped\n");
        AppLogProc(kLogFatal, "Two..\r\n");
        AppLogMsg("Title", "Other");
        AppLogProc(kLogUsage, std::string(3000, 'x'));
        AppSetMessageBox([](std::string_view, std::string_view text, AppMessageKind kind) {
            return kind == AppMessageKind::Information && text.size() == 2048 - 18 + 1 ? 42 : 0;
        });
        return AppLogMsg("Title");
    });
    EXPECT_EQ(program.Wait(), 42);
    EXPECT_EQ(program.Errors(), "Other: One.\nTwo.\n");
}

}  // namespace
}  // namespace velmora
