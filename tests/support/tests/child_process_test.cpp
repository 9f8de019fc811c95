#include <gtest/gtest.h>

#include <string>

#include "platform/os/files.h"
#include "platform/os/io/socket.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

// Whether a listener that was open when this process started its first child is free at once after its close.
bool ListenerIsFreeAfterTheFirstChild() {
    ListeningSocket listener = ListeningSocket::Listen({kLoopbackAddress, 0});
    const std::uint16_t port = listener.LocalEndpoint().port;
    const ChildProcess child{{"true"}};
    listener.Close();
    return ListeningSocket::Listen({kLoopbackAddress, port}) && child.Wait() == 0;
}

// The first child of a process starts the guard that ends the children's groups with it. The guard is a copy of the
// process, and had it kept the copied descriptors for a while, a server that a test stops could not start again at
// once. Each fork is a process whose first child is still to come.
TEST(ChildProcess, AListenerClosedAfterTheFirstChildStartsIsFreeAtOnce) {
    constexpr int kProcesses = 20;
    int taken = 0;
    for (int i = 0; i < kProcesses; ++i) {
        const ChildProcess copy = ChildProcess::Fork([] { return ListenerIsFreeAfterTheFirstChild() ? 0 : 1; });
        taken += copy.Wait() == 0 ? 0 : 1;
    }
    EXPECT_EQ(taken, 0) << "of " << kProcesses;
}

// The state of the process's main thread, which follows its name in parentheses.
char StateOf(int id) {
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(id) + "/stat").value_or("");
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() ? stat[name + 2] : '?';
}

TEST(HeldProcess, HoldsALiveProcessUntilItGoesAndNoneThatHasEnded) {
    const ChildProcess sleeper{{"sleep", "600"}};
    {
        const HeldProcess held{sleeper.Id()};
        ASSERT_TRUE(held);
        EXPECT_EQ(StateOf(sleeper.Id()), 'T');
    }
    EXPECT_TRUE(WaitUntil([&] { return StateOf(sleeper.Id()) != 'T'; })) << "continued as the holder went";

    const ChildProcess ended{{"true"}};
    ASSERT_TRUE(WaitUntil([&] { return !ended.IsRunning(); }));  // not yet waited for, so still there to signal
    HeldProcess held{ended.Id()};
    EXPECT_FALSE(held);
    EXPECT_FALSE(held.Continue());
}

}  // namespace
}  // namespace velmora
