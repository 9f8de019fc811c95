// The node's start command, its autostart entry and its desktop shortcut, with names that a shell would misread.
#include "desktop/workbench/tree/nodes/node_launch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/files/files.h"
#include "core/install/folders.h"
#include "platform/base/exception.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

NodeLaunchInfo OddNode() {
    return {.serverName = "127.0.0.1",
            .projectGuid = "{6F0D2B0E-8C1A-4E51-9A33-2B0C6A1E7D10}",
            .projectName = R"(Plant "A" (2))",
            .nodeId = 7,
            .nodeName = R"(a/b "c")"};
}

// A tasks.cfg whose administrator writes the arguments it got, one a line, into `record`. The record appears whole
// or not at all: it is written beside and renamed into place, so a test that waits for it never reads it half-made.
void RecordingAdministrator(const ScopedHome& home, const std::filesystem::path& record) {
    ASSERT_TRUE(EnsureFolder(home.Path() / "etc"));
    const std::filesystem::path script = VelGetSpecialDir(SpecialDir::Etc) / "record.py";
    ASSERT_EQ(script.parent_path(), home.Path() / "etc");
    ASSERT_TRUE(ReplaceFile(script,
                            "import os, sys\n"
                            "with open(sys.argv[1] + '.new', 'w') as record:\n"
                            "    record.write('\\n'.join(sys.argv[2:]))\n"
                            "os.replace(sys.argv[1] + '.new', sys.argv[1])\n"));
    ASSERT_TRUE(ReplaceFile(TasksFilePath(), "[Tasks]\r\n8=python3 " + script.string() + " " + record.string() +
                                                 " -S $(PRJ_SERVER) -T $(PRJ_NAME) -n $(NODE_NAME) $(NODE_NAME)\r\n"));
}

TEST(NodeLaunch, NamesWithQuotesAndBlanksStayOneArgumentEach) {
    const ScopedHome home;
    const ScratchFolder scratch;
    RecordingAdministrator(home, scratch / "args");
    const TaskCommand command = NodeStartCommand(OddNode());
    ASSERT_GE(command.words.size(), 9u);
    EXPECT_EQ(command.words[6], ToUtf8(R"(Plant "A" (2))"));
    EXPECT_EQ(command.words[8], ToUtf8(R"(a/b "c")"));
    // A macro is replaced at its first place only.
    EXPECT_EQ(command.words[9], "$(NODE_NAME)");

    StartNodeProcess(command);
    ASSERT_TRUE(WaitUntil([&] { return SysReadTextFile(scratch / "args").has_value(); }));
    EXPECT_EQ(*SysReadTextFile(scratch / "args"),
              ToUtf8("-S\n127.0.0.1\n-T\nPlant \"A\" (2)\n-n\na/b \"c\"\n$(NODE_NAME)"));
}

TEST(NodeLaunch, AProgramThatIsMissingIsReportedWithItsErrno) {
    const ScopedHome home;
    ASSERT_TRUE(EnsureFolder(home.Path() / "etc"));
    ASSERT_EQ(TasksFilePath(), home.Path() / "etc" / "tasks.cfg");
    ASSERT_TRUE(ReplaceFile(TasksFilePath(), "[Tasks]\r\n8=/nonexistent/runtimeadmin -N $(NODE_ID)\r\n"));
    try {
        StartNodeProcess(NodeStartCommand(OddNode()));
        FAIL() << "started";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "Ошибка запуска среды исполнения /nonexistent/runtimeadmin -N 7.\rКод ошибки 2.\r"_cp +
                      FromUtf8(std::strerror(ENOENT)));
    }
}

TEST(NodeLaunch, ANodeWithoutAddressesOrWithALocalOneBelongsHere) {
    const auto local = [](std::string_view address) { return address == "127.0.0.1"; };
    NodeLaunchInfo node = OddNode();
    EXPECT_TRUE(CheckNodeAddresses(node, local).onThisComputer);
    node.addresses = {"10.0.0.5", "", "127.0.0.1", "10.0.0.6"};
    EXPECT_TRUE(CheckNodeAddresses(node, local).onThisComputer);
    node.addresses = {"10.0.0.5", "", "10.0.0.6", ""};
    const NodeAddressCheck remote = CheckNodeAddresses(node, local);
    EXPECT_FALSE(remote.onThisComputer);
    EXPECT_EQ(remote.remoteAddress, "10.0.0.6");
}

TEST(NodeLaunch, StartupListGainsAndLosesTheNodeWithItsAutostartEntry) {
    const ScopedHome home;
    const NodeLaunchInfo node = OddNode();
    EXPECT_FALSE(NodeInStartup(node));
    AddNodeToStartup(node);
    EXPECT_TRUE(NodeInStartup(node));
    const std::optional<std::string> list =
        SysReadTextFile(VelGetSpecialDir(SpecialDir::LocalSettingsEtc) / "project.cfg");
    ASSERT_TRUE(list);
    EXPECT_NE(list->find("NodeName=a/b \"c\""), std::string::npos) << *list;
    EXPECT_TRUE(std::filesystem::exists(AutostartFolder() / "velmora-runtime.desktop"));
    RemoveNodeFromStartup(node);
    EXPECT_FALSE(NodeInStartup(node));
    EXPECT_FALSE(std::filesystem::exists(AutostartFolder() / "velmora-runtime.desktop"));
}

TEST(NodeLaunch, TheShortcutIsAValidEntryThatStartsThatNode) {
    const ScopedHome home;
    const ScratchFolder scratch;
    RecordingAdministrator(home, scratch / "args");
    const std::filesystem::path entry = CreateNodeShortcut(OddNode(), scratch / "Desktop");
    EXPECT_EQ(entry.filename().string(), ToUtf8("a_b \"c\" - Plant \"A\" (2) - Велмора-САУ.desktop"_cp));
    const ProgramResult valid = RunProgram({"desktop-file-validate", entry.string()});
    EXPECT_EQ(valid.exitCode, 0) << valid.output << valid.errors;

    // Not a child process of the test's own: those end with their whole group, and with them what gio started.
    const Process launch = Process::Spawn({"gio", "launch", entry.string()});
    ASSERT_TRUE(launch);
    ASSERT_TRUE(launch.WaitForEnd(kPatience));
    EXPECT_EQ(launch.ExitCode(), 0);
    ASSERT_TRUE(WaitUntil([&] { return SysReadTextFile(scratch / "args").has_value(); }));
    EXPECT_EQ(*SysReadTextFile(scratch / "args"),
              ToUtf8("-S\n127.0.0.1\n-T\nPlant \"A\" (2)\n-n\na/b \"c\"\n$(NODE_NAME)"));
}

}  // namespace
}  // namespace velmora
