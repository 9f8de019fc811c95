#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <fstream>

#include "core/text/options.h"
#include "platform/os/files.h"
#include "runtime/admin/common/startup_list.h"
#include "tests/support/child_process.h"
#include "tests/support/node/row_server.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

Bytes Reply(std::int32_t command, std::string_view text, std::optional<int> length = {}) {
    const ConfFrame head{.command = ConfCommand{command}, .length = length.value_or(text.size() + 1)};
    const std::string frame = std::string{AsText(BytesOf(head))}.append(text) + '\0';
    return {AsBytes(frame).begin(), AsBytes(frame).end()};
}

Bytes AnswerWithLists(ConfCommand command, std::string_view /*sql*/) {
    const bool projects = command == ConfCommand::Projects;
    return Reply(Underlying(command), projects ? "{B}=Plant2\r\n{A}=Plant\r\n" : "2=1st\r\n1=Boiler\r\n3=Bay\r\n");
}

// Whether the process's main thread waits in the kernel for time or descriptors to pass, where the program sleeps
// between two tries.
bool IsWaiting(int process) {
    std::ifstream file{"/proc/" + std::to_string(process) + "/syscall"};
    long call = -1;
    return file >> call && call == SYS_ppoll;
}

// What the command prints, which is nothing exactly when it has succeeded.
std::string Complaint(const std::string& arguments) {
    const ProgramResult result = RunProgram(OptGetArgv("autostartcli -r 30000 " + arguments));
    EXPECT_EQ(result.exitCode, result.output.empty() ? 0 : 1) << arguments;
    return result.output;
}

TEST(Autostart, AddsWhatTheServerCallsTheNodeAndDeletesByAnyUniqueStart) {
    const ScopedHome home;
    const RowServer server{"127.0.0.1", AnswerWithLists};
    EXPECT_EQ(Complaint("add 127.0.0.1,spare Plant 1s"), "");
    EXPECT_EQ(Complaint("ADD 127.0.0.1,spare {A 01"), "") << "node 1 is not the node named 1st";
    EXPECT_EQ(Complaint("add 127.0.0.1 Plant Boiler"), "autostartcli: project is already in the startup (Plant)\n");
    EXPECT_EQ(Complaint("delete 127 Pl \"\""), "autostartcli: ambiguous project (Pl)\n");
    EXPECT_EQ(Complaint("delete 127 Pl 1st"), "");
    EXPECT_EQ(ReadWholeFile(StartupListPath()),
              std::string{kStartupListHeader} +
                  "\r\n[Project2]\r\nProjectServer=127.0.0.1,spare\r\nProjectName=Plant\r\nProjectGUID={A}\r\n"
                  "NodeName=Boiler\r\nNodeID=1\r\n");

    EXPECT_EQ(Complaint("set 127.0.0.1 Plant2 3"), "");
    EXPECT_EQ(RunProgram({"autostartcli"}).output,
              "Project Server: 127.0.0.1\nProject Name:   Plant2\nProject GUID:   {B}\nNode Name:      Bay\n"
              "Node ID:        3\n");
    EXPECT_EQ(Complaint("clear"), "");
    EXPECT_EQ(RunProgram({"autostartcli"}).output, "autostartcli: no startup projects\n");
}

TEST(Autostart, WhatNamesNoSingleNodeIsRefused) {
    const ScopedHome home;
    const RowServer server{"127.0.0.1", AnswerWithLists};
    const std::pair<std::string, std::string> cases[] = {
        {"add 127.0.0.1 Pla 1", "ambiguous project (Pla)"},
        {"add 127.0.0.1 Mill 1", "server does not have a specified project (Mill)"},
        {"add 127.0.0.1 Plant B", "ambiguous node (B)"},
        {"add 127.0.0.1 Plant 9", "project does not have a specified node (9)"},
        {"set , Plant 1", "set: no server specified"},
        {"Add 127.0.0.1 Plant", "Add: too few arguments"},
        {"-r 0", "bad server reply timeout (0)"},
        {"drop", "unknown command (drop)"},
    };
    for (const auto& [arguments, text] : cases) EXPECT_EQ(Complaint(arguments), "autostartcli: " + text + "\n");
    EXPECT_FALSE(exists(StartupListPath()));
}

TEST(Autostart, ABadOrSilentServerIsReported) {
    const ScopedHome home;
    constexpr int kProjects = Underlying(ConfCommand::Projects);
    const std::tuple<Bytes, std::string, std::string> cases[] = {
        {Reply(kProjects | kConfErrorBit, "no list"), "", "server error: no list"},
        {Reply(7, ""), "", "unexpected reply from server (7)"},
        {Reply(kProjects, "", -1), "", "not enough memory"},
        {Bytes{}, "-r 50", "127.0.0.1: error receiving server reply: Timeout"},
    };
    for (const auto& [reply, options, text] : cases) {
        const RowServer server{"127.0.0.1", [answer = reply](ConfCommand, std::string_view) { return answer; }};
        EXPECT_EQ(Complaint(options + " add 127.0.0.1 Plant 1"), "autostartcli: " + text + "\n");
    }
}

// A server refuses until it listens, as the project service's does for some 10 s after the service has started.
TEST(Autostart, WaitsForAServerThatIsStartingUpToTheConnectTimeout) {
    const ScopedHome home;
    const Deadline::Clock::time_point begun = Deadline::Clock::now();
    EXPECT_EQ(Complaint("-c 300 set 127.0.0.1 Plant 1"),
              "autostartcli: error connecting to '127.0.0.1': Connection refused\n");
    EXPECT_GE(Deadline::Clock::now() - begun, std::chrono::milliseconds{300});

    const ChildProcess waiting{OptGetArgv("autostartcli -c 60000 set 127.0.0.1 Plant Boiler")};
    ASSERT_TRUE(WaitUntil([&] { return IsWaiting(waiting.Id()) || !waiting.IsRunning(); }));
    ASSERT_TRUE(waiting.IsRunning()) << waiting.Output();
    const RowServer server{"127.0.0.1", AnswerWithLists};
    EXPECT_EQ(waiting.Wait(), 0) << waiting.Output();
    EXPECT_NE(ReadWholeFile(StartupListPath()).value_or("").find("NodeName=Boiler"), std::string::npos);
}

}  // namespace
}  // namespace velmora
