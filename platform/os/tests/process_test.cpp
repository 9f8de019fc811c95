#include "platform/os/process.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>

#include "platform/os/stop_signals.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using testing::ElementsAre;

TEST(CommandLine, QuotesJoinWordsAndNothingEscapes) {
    EXPECT_THAT(SplitCommandLine(" a\t\"b c\"d \"\" e\\\"f g"), ElementsAre("a", "b cd", "", "e\\f g"));
    EXPECT_THAT(SplitCommandLine(" \r\n"), ElementsAre());
}

TEST(Process, ChildGetsItsFolderAndVariablesButNoStrayDescriptor) {
    const ScratchFolder folder;
    const ScopedVariable variable{"COLOUR", "red"};
    const Descriptor stray{::dup2(STDERR_FILENO, 77)};
    const ProgramResult result =
        RunProgram({"sh", "-c", "cat; pwd -P; env | grep ^COLOUR=; test -e /proc/self/fd/77 || exit 5"}, "in\n",
                   {.workingFolder = folder.Path(), .environment = {"COLOUR=green"}});
    EXPECT_EQ(result.output, "in\n" + canonical(folder.Path()).string() + "\nCOLOUR=green\n");
    EXPECT_EQ(result.exitCode, 5);
}

TEST(Process, ChildStartsWithNoSignalBlockedOrIgnored) {
    sigset_t blocked;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    for (const int signal : {SIGUSR2, SIGPIPE}) {
        const ChildProcess child{{"sleep", "600"}};
        child.Signal(signal);
        EXPECT_EQ(child.Wait(), kSignalExitBase + signal);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
}

TEST(Process, AbandonedChildRunsOnAndIsReaped) {
    const int pid = Process::Spawn({"sleep", "600"}).Id();
    ASSERT_TRUE(ProcessIsAlive(pid));
    Process::Open(pid).Kill();
    EXPECT_TRUE(WaitUntil([&] { return ::kill(pid, 0) != 0; }));
}

TEST(StopSignals, EachOfTheThreeAsksForAnOrderlyStop) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const ChildProcess child = ChildProcess::Fork([signal] {
            const int stop = WatchStopSignals();
            if (StopRequested()) return 1;
            std::raise(signal);
            return !Pause({kPatience, stop}) && StopRequested() ? 0 : 2;
        });
        EXPECT_EQ(child.Wait(), 0) << signal;
    }
}

}  // namespace
}  // namespace velmora
