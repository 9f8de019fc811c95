#include "runtime/admin/common/task_command.h"

#include <gtest/gtest.h>

#include "core/install/task_kinds.h"
#include "platform/os/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using Words = std::vector<std::string>;

TEST(TaskCommand, AValueCannotChangeTheArgumentsOrBeExpandedAgain) {
    const CommandMacros macros{.projectName = "a\" -r \"b", .nodeId = "7", .nodeName = "$(NODE_ID)"};
    const TaskCommand command = ExpandCommand(R"x(run -T "$(PRJ_NAME)" -n $(NODE_NAME) -N$(NODE_ID))x", macros);
    EXPECT_EQ(command.words, (Words{"run", "-T", "a\" -r \"b", "-n", "$(NODE_ID)", "-N7"}));
}

TEST(TaskCommand, EachMacroIsReplacedOnceAndTheAdministratorOnlyWhenKnown) {
    EXPECT_EQ(ExpandCommand("run $(ADM_ID) $(ADM_ID)", {.admId = 3}).words, (Words{"run", "3", "$(ADM_ID)"}));
    EXPECT_EQ(ExpandCommand("run $(ADM_ID)", {}).text, "run $(ADM_ID)");
}

TEST(TaskCommand, TasksFileReplacesTheCommandsOfKnownKindsOnly) {
    const ScopedHome home;
    ASSERT_TRUE(EnsureFolder(home.Path() / "etc"));
    ASSERT_TRUE(ReplaceFile(TasksFilePath(), "[Tasks]\n016=stub -x\nabc=no\n90=no\n[Autorun]\n17=no\n"));
    const LogCapture log;
    ApplyTaskOverrides();
    EXPECT_EQ(VelGetTaskCmd(16), "stub -x");
    EXPECT_EQ(log.Text(), "Task ID 16 command line is redefined to \"stub -x\"\n");
}

TEST(TaskCommand, AMissingTasksFileIsNoErrorAndChangesNothing) {
    const ScopedHome home;
    const std::string before = VelGetTaskCmd(16);
    const LogCapture log;
    ApplyTaskOverrides();
    EXPECT_EQ(VelGetTaskCmd(16), before);
    EXPECT_EQ(log.Text(), "");
}

}  // namespace
}  // namespace velmora
