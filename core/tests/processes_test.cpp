#include "core/system/processes.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr int kPatienceMs = std::chrono::milliseconds{kPatience}.count();

TEST(Processes, CommandLineIsSplitIntoWordsAndMeetsNoShell) {
    const ScratchFolder folder;
    SysProcessInfo info;
    ASSERT_EQ(SysCreateProcess("touch \"" + folder.Path().string() + "/Узел $HOME; *\""_cp, &info), 0);
    ASSERT_TRUE(info.process.WaitForEnd(kPatience));
    EXPECT_TRUE(exists(folder / ToUtf8("Узел $HOME; *"_cp)));
}

TEST(Processes, ZombieCountsAsEnded) {
    SysProcessInfo info;
    ASSERT_EQ(SysCreateProcess("true", &info), 0);
    ASSERT_TRUE(info.process.WaitForEnd(kPatience));
    ASSERT_EQ(::kill(info.processId, 0), 0);
    EXPECT_EQ(SysCheckPid(info.processId), 0);
    EXPECT_EQ(SysCheckTid(info.threadId), 0);
    EXPECT_EQ(SysCheckPid(CurrentProcessId()), 1);
    EXPECT_EQ(SysCheckTid(CurrentThreadId()), 1);
}

TEST(Processes, StopAsksFirstAndKillsOnlyWhenTold) {
    const ChildProcess obedient{{"sleep", "600"}};
    EXPECT_EQ(SysStopProcessId(obedient.Id(), 0, kPatienceMs, 0, 0), -1) << "without a thread nobody is asked";
    EXPECT_EQ(GetSystemError(), kErrorTimeout);
    EXPECT_EQ(SysStopProcessId(obedient.Id(), obedient.Id(), kPatienceMs, 0, 0), 0);
    EXPECT_EQ(obedient.Wait(), kSignalExitBase + SIGTERM);

    const ChildProcess deaf{{"sh", "-c", "trap '' TERM; echo ready; exec sleep 600"}};
    ASSERT_TRUE(deaf.WaitForOutput("ready"));
    EXPECT_EQ(SysStopProcessId(deaf.Id(), deaf.Id(), 10, 0, 0), -1);
    EXPECT_EQ(SysStopProcessId(deaf.Id(), deaf.Id(), 10, 1, 0), 0);
    EXPECT_EQ(deaf.Wait(), kSignalExitBase + SIGKILL);
}

TEST(Processes, BadArgumentsGiveTheirCodesAndHarmNobody) {
    EXPECT_EQ(SysCreateProcess("no-such-program -A1", nullptr), -1);
    EXPECT_EQ(GetSystemError(), kErrorFileNotFound);
    EXPECT_EQ(SysCreateProcess("  ", nullptr), -1);
    EXPECT_EQ(GetSystemError(), kErrorInvalidParameter);
    EXPECT_EQ(SysCreateProcess(std::string(100000, 'x'), nullptr), -1);
    EXPECT_EQ(SysCloseProcess(nullptr), -1);
    for (const int pid : {0, std::numeric_limits<int>::max()}) {
        EXPECT_EQ(SysCheckPid(pid), 0);
        EXPECT_EQ(SysCheckTid(pid), 0);
        EXPECT_EQ(SysStopProcessId(pid, pid, -1, 1, 0), 0);
        EXPECT_EQ(SysTerminateProcessId(pid, 0), 0);
    }
    EXPECT_EQ(SysCheckPid(-1), 0);
}

TEST(Processes, MachineFactsAgreeWithTheSystemsTools) {
    EXPECT_EQ(SysGetUserName() + '\n', RunProgram({"id", "-un"}).output);
    EXPECT_EQ(SysGetCompName() + '\n', RunProgram({"sh", "-c", "uname -n | cut -d. -f1"}).output);
    EXPECT_GT(SysGetFreeMemSize(), 0);
    EXPECT_GT(SysGetTotalMemSize(), SysGetFreeMemSize());
}

TEST(Processes, StopwatchAndTicksCountMilliseconds) {
    const double start = SysStartTimer();
    const std::uint32_t ticks = SysGetClockCounter();
    Pause({.deadline = std::chrono::milliseconds{20}});
    for (const double elapsed : {SysStopTimer(start), static_cast<double>(SysGetClockCounter() - ticks)}) {
        EXPECT_GE(elapsed, 20);
        EXPECT_LT(elapsed, 20000);
    }
}

}  // namespace
}  // namespace velmora
