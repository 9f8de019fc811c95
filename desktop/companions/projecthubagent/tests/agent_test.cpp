// The agent's tooltip texts, the requests that a second start and -stop send to the running agent, a start that cannot
// listen, and the autostart entry.
#include <gmock/gmock.h>
#include <QApplication>
#include <QCoreApplication>

#include <fstream>

#include "core/install/folders.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/companions/projecthubagent/agent.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/remote/errors.h"
#include "server/interfaces/constants.h"
#include "server/projecthub/testing/hub_client.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

TEST(ProjectHubAgent, TheTooltipNamesTheServersState) {
    EXPECT_EQ(AgentHint(0), "Сервер проектов Велмора-САУ: Остановлен"_cp);
    EXPECT_EQ(AgentHint(1), "Сервер проектов Велмора-САУ: Работает"_cp);
    EXPECT_EQ(AgentHint(2), "Сервер проектов Велмора-САУ: 2"_cp);
}

TEST(ProjectHubAgent, SwitchesTakeEitherPrefixAndAnyCase) {
    struct Case {
        const char* word;
        AgentSwitch option;
    };
    const Case cases[] = {
        {"-stop", AgentSwitch::Stop},
        {"/STOP", AgentSwitch::Stop},
        {"stop", AgentSwitch::None},
        {"/RegServer", AgentSwitch::Register},
        {"-unregserver", AgentSwitch::Register},
        {"-", AgentSwitch::None},
        {"/opt/stop", AgentSwitch::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseAgentSwitch(c.word), c.option) << c.word;
}

// A lost connection reaches the program's handler in silence; any other error is shown as unexpected.
TEST(ProjectHubAgent, OnlyErrorsOtherThanALostConnectionAreShown) {
    std::vector<TMessageBox> shown;
    const auto previous = SetMessageBoxHandler([&](const TMessageBox& box) {
        shown.push_back(box);
        return TModalResult::mrOk;
    });
    ReportAgentError(ESocketConnectionError{"Connection closed"});
    ReportAgentError(Exception{"boom"});
    SetMessageBoxHandler(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Неожиданная ошибка программы:\r\rboom"_cp);
}

TEST(ProjectHubAgent, ThePropertiesFollowClientsProjectsDatabasesLoginsAndTheConnection) {
    struct Case {
        std::int32_t msg, wParam;
        bool refreshes;
    };
    const Case cases[] = {
        {CM_CLIENTS_CHANGE, 1, false},
        {CM_CLIENTS_CHANGE, 2, true},
        {CM_CLIENTS_CHANGE, 3, true},
        {CM_PROJECTS_CHANGE, 0, true},
        {CM_DATABASE_OPEN, 0, true},
        {CM_DATABASE_CLOSE, 0, true},
        {CM_DATABASE_LOGIN, 1, true},
        {CM_DATABASE_LOGIN, 0, true},
        {CM_TABLE_CHANGE, 0, false},
        {101, 1, true},
        {101, 2, false},
        {kModuleDisconnectedCode, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AgentRefreshes({.msg = c.msg, .wParam = c.wParam}), c.refreshes) << c.msg << " " << c.wParam;
    }
}

TEST(ProjectHubAgent, ARequestReachesTheRunningAgentAndNoneIsTakenWithoutOne) {
    ScopedHome home;
    EXPECT_FALSE(TellRunningAgent("stop"));
    const ListeningSocket running = ListenAsTheAgent();
    ASSERT_TRUE(running);
    ASSERT_TRUE(TellRunningAgent("stop"));
    StreamSocket client;
    ASSERT_EQ(running.Accept(client, {.deadline = std::chrono::seconds{5}}), IoStatus::Ok);
    std::array<std::byte, 16> request{};
    const IoResult read = client.ReadSome(request, {.deadline = std::chrono::seconds{5}});
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(request.data()), read.count), "stop");
    EXPECT_FALSE(ListenAsTheAgent()) << "one agent per user";
}

// A client that connects and says nothing holds up neither the agent nor the request after it.
TEST(ProjectHubAgent, ASilentClientHoldsUpNoRequestAfterIt) {
    ScopedHome home;
    int argc = 1;
    char name[] = "agent_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application{argc, argv};
    std::vector<std::string> requests;
    TAgentRequests agent{ListenAsTheAgent(), [&](std::string_view request) { requests.emplace_back(request); }};
    StreamSocket silent;
    ASSERT_EQ(silent.ConnectLocal(AgentSocketPath(), {.deadline = std::chrono::seconds{5}}), IoStatus::Ok);
    ASSERT_TRUE(TellRunningAgent("stop"));
    const bool heard = WaitUntil([&] {
        QCoreApplication::processEvents();
        return !requests.empty();
    });
    EXPECT_TRUE(heard);
    EXPECT_THAT(requests, testing::ElementsAre("stop"));
    // Heard while the silent one is still waited for: an agent that took one client at a time would first have had
    // to give it up.
    std::byte unread{};
    EXPECT_EQ(silent.ReadSome({&unread, 1}, {.deadline = kNoWait}).status, IoStatus::Timeout);
}

// The local access of this computer ends with the server itself; only a socket connection is dropped when the server
// asks its clients to go.
TEST(ProjectHubAgent, AtTheServersShutdownRequestDropsASocketConnectionAndKeepsLocalAccess) {
    ScopedHome home;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "agent_test";
    char* argv[] = {name, nullptr};
    QApplication application{argc, argv};
    const std::filesystem::path etc = VelGetSpecialDir(SpecialDir::CommonEtc);
    EnsureFolder(etc);
    ChildProcess hub = StartHub();
    for (const bool localAccess : {false, true}) {
        ReplaceFile(etc / "projecthub.ini", localAccess ? "[SocketServer]\r\nLocalAccess=1\r\n" : "");
        TProjectHubAgent agent{ListenAsTheAgent(), std::chrono::hours{1}};
        agent.Tick();
        ASSERT_TRUE(agent.Module().IsConnected()) << hub.Errors();
        EXPECT_EQ(agent.Module().UsesLocalSocket(), localAccess);
        agent.Module().Callback().DispatchCallback({.msg = CM_SHUTDOWN_REQUEST});
        EXPECT_EQ(agent.Module().IsConnected(), localAccess) << localAccess;
    }
    std::filesystem::remove(etc / "projecthub.ini");
    EXPECT_EQ(hub.Stop(), 0) << hub.Errors();
}

// Another agent that listens is the one reason to end quietly; a socket that cannot be made is said.
TEST(ProjectHubAgent, AStartThatCannotListenSaysWhyAndFails) {
    ScopedHome home;
    std::ofstream{home.Path() / "user"} << "no folder";
    const ProgramResult start = RunProgram({"projecthubagent"}, {}, {.environment = {"DISPLAY="}});
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_THAT(start.errors, testing::HasSubstr(ToUtf8("не удается открыть сокет"_cp)));
}

TEST(ProjectHubAgent, TheAutostartEntryQuotesAndEscapesTheProgramsName) {
    ScopedHome home;
    const std::string entry = AutostartEntryText("/opt/100% \"a\" $b\\c/projecthubagent");
    EXPECT_THAT(entry, testing::HasSubstr("\nExec=\"/opt/100%% \\\\\"a\\\\\" \\\\$b\\\\\\\\c/projecthubagent\"\n"));
    const std::filesystem::path file = home.Path() / "projecthubagent.desktop";
    std::ofstream{file} << entry;
    const ProgramResult check = RunProgram({"desktop-file-validate", file.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output << check.errors;
}

}  // namespace
}  // namespace velmora
