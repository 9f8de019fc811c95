// The agent's tooltip texts and the requests that a second start and -stop send to the running agent.
#include <gmock/gmock.h>

#include "desktop/companions/projecthubagent/agent.h"
#include "platform/os/cp1251.h"
#include "server/interfaces/constants.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

TEST(ProjectHubAgent, TheTooltipNamesTheServersState) {
    EXPECT_EQ(AgentHint(0), "Сервер проектов Велмора-САУ: Остановлен"_cp);
    EXPECT_EQ(AgentHint(1), "Сервер проектов Велмора-САУ: Работает"_cp);
    EXPECT_EQ(AgentHint(2), "Сервер проектов Велмора-САУ: 2"_cp);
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

}  // namespace
}  // namespace velmora
