#include <gtest/gtest.h>

#include "core/ipc/ipc.h"
#include "platform/os/ipc/named_mutex.h"
#include "tests/support/child_process.h"

namespace velmora {
namespace {

const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen"};

TEST(Autostartgui, ASecondStartEndsAtOnceAndLeavesTheFirst) {
    ChildProcess first{{"autostartgui"}, {.environment = kOffscreen}};
    // The first holds its guard once it has started; looking at the guard does not take it.
    const std::string guard = "APP_INSTANCE (" + VelGetObjectName(0, "autostartgui") + ")";
    ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(NamedMutex::Open(guard)); }));
    EXPECT_TRUE(first.IsRunning());
    const ProgramResult second = RunProgram({"autostartgui"}, {}, {.environment = kOffscreen});
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_TRUE(first.IsRunning());
}

}  // namespace
}  // namespace velmora
