// The session: versions, logins, what other clients' changes and the server's requests do to a module.
#include "desktop/common/client/tests/running_service.h"
#include "desktop/workbench/server/tests/module_fixture.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/message_box.h"
#include "server/projecthub/testing/hub_client.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Session : public ModuleTest {
protected:
    Session() {
        previous_ = SetMessageBoxHandler([this](const TMessageBox& box) {
            boxes.push_back(box.text);
            return TModalResult::mrOk;
        });
    }
    ~Session() override {
        SetMessageBoxHandler(previous_);
        ServerModuleList().Clear();
    }

    std::vector<std::string> boxes;

private:
    TMessageBoxHandler previous_;
};

TEST_F(Session, VersionsAreCheckedInTheSessionsOwnWords) {
    EXPECT_EQ(RefusalOf([&] { module.OpenProject("4.0.99", ""); }),
              "База данных проекта имеет устаревшую версию (версия проекта 4.0.56, требуется версия 4.0.99 или "
              "выше)"_cp);
    EXPECT_TRUE(module.IsConnected());
    EXPECT_THAT(RefusalOf([&] { module.ConnectServer("9.0"); }),
                testing::StartsWith("Сервер проектов имеет устаревшую версию (версия сервера "_cp));
    EXPECT_FALSE(module.IsConnected());
    module.Services.localServerInstalled = false;
    module.SetServerName("localhost");
    EXPECT_THAT(RefusalOf([&] { module.ConnectServer(); }), testing::StartsWith("Cервер проектов не установлен"_cp));
}

TEST_F(Session, EachDataSetAsksForTheVersionItNeeds) {
    project.Database().SetVersion("DATABASE", "4.0.24");
    EXPECT_EQ(RefusalOf([&] { module.DataSet("CFG_AGGRS").Open(); }),
              "База данных проекта имеет устаревшую версию (версия проекта 4.0.24, требуется версия 4.0.25 или "
              "выше)"_cp);
    EXPECT_FALSE(module.DataSet("CFG_AGGRS").Active());
    module.DataSet("CFG_POINTS").Open();
}

TEST_F(Session, NoticesOfOtherProjectsChangeNothingAndADisconnectIsToldTwice) {
    module.OpenProject();
    module.ConfigChanged = false;
    module.Callback().DispatchCallback({.senderId = 77, .msg = CM_TABLE_CHANGE, .sParam = CreateGUIDText()});
    EXPECT_FALSE(module.ConfigChanged || module.ChangedByOthers);
    module.Callback().DispatchCallback({.senderId = module.ClientID, .msg = CM_TABLE_CHANGE, .sParam = project.Guid()});
    EXPECT_TRUE(module.ConfigChanged);
    EXPECT_FALSE(module.ChangedByOthers);
    module.Callback().DispatchCallback({.msg = CM_CONFIG_APPLY, .sParam = project.Guid()});
    EXPECT_FALSE(module.ConfigChanged);

    std::vector<int> disconnects;
    TVelCallbackLink link;
    link.OnCallback = [&](auto&, const TVelCallbackMessage& message) {
        if (message.msg == kModuleDisconnectedCode) disconnects.push_back(message.wParam);
    };
    module.Callback().AddLink(link);
    module.Disconnect(true);
    module.Callback().RemoveLink(link);
    EXPECT_THAT(disconnects, ElementsAre(0, 1));
}

TEST_F(Session, AnotherClientsApplyAndTheClientListReachTheModule) {
    TVelServerModule other;
    other.SetServerName("");
    other.SetProjectGUID(project.Guid());
    other.OpenProject();
    module.OpenProject();
    module.NewPoint(1, 3, "level");
    ASSERT_TRUE(RunUntil([&] { return other.ChangedByOthers; }));
    EXPECT_FALSE(module.ChangedByOthers);
    EXPECT_TRUE(module.ConfigChanged);
    ASSERT_TRUE(RunUntil([&] { return other.ClientList.size() >= 2; }));
    const std::string own = GetComputerNameStr() + "\\" + kAdministratorName;
    EXPECT_THAT(other.ClientList, testing::Contains(own + " (это Вы)"_cp));
    EXPECT_THAT(other.ClientList, testing::Contains(own));
}

TEST_F(Session, ShutdownRequestShowsOneMessageForAllModulesOfTheServer) {
    TVelServerModule& projectModule = ServerModuleList().FindOrCreate("", project.Guid());
    TVelServerModule& serverModule = ServerModuleList().FindOrCreateServer("");
    EXPECT_EQ(&ServerModuleList().FindOrCreate("", ToUpper(project.Guid())), &projectModule);
    projectModule.OpenProject();
    serverModule.ConnectServer();
    // The server's service is the one client that may tell the others of a shutdown.
    HubClient service;
    service.server->SetClientName("127.0.0.1\\service.1");
    service.server->Broadcast(0, CM_SHUTDOWN_REQUEST, 0, 0, "maintenance");
    ASSERT_TRUE(RunUntil([&] { return !ServerModuleList().AnyConnected(""); }));
    EXPECT_THAT(boxes, ElementsAre(HasSubstr("Сообщение от сервера:\r\rmaintenance."_cp)));
    projectModule.OpenProject();
    EXPECT_TRUE(projectModule.IsConnected());
}

TEST_F(Session, AUserWithoutTheRightsIsToldSo) {
    module.NewUser(1, "operator");
    module.UserName = "operator";
    module.Password = PasswordDigest("");
    constexpr std::int32_t kUngrantedBit = 1 << 20;
    const std::string refusal = "У пользователя \"operator\" недостаточно прав для выполнения данной операции."_cp;
    EXPECT_EQ(RefusalOf([&] { module.Login(true, kUngrantedBit); }), refusal);
    EXPECT_THAT(boxes, ElementsAre(refusal));
    EXPECT_TRUE(module.IsLoginProtected());
}

// A kept connection spares the checks of the database, never a login: a changed password, rights taken away and a
// disabled account are refused at the next open or apply, and once the keep ends the next open checks again.
TEST_F(Session, AKeptConnectionIsCheckedOnceAndEveryOpenStillLogsIn) {
    constexpr std::int32_t kEditConfiguration = 2;
    const Columns user{{"USER_NAME", std::string{"operator"}}};
    project.Insert("CFG_USERS", {{"USER_NAME", std::string{"operator"}},
                                 {"USER_TYPE", 1},
                                 {"PASSWD", StoredPassword("first")},
                                 {"GRANT_MASK_1", kEditConfiguration}});
    module.UserName = "operator";
    module.Password = PasswordDigest("first");
    const std::string guid = project.Guid();
    {
        const TVelServerModule::DatabaseKeep keep{module};
        module.OpenProject();
        const std::shared_ptr<IVelDatabase> database = module.GetDatabase();
        EXPECT_TRUE(database->Connected());
        module.NewPoint(1, 3, "level");
        EXPECT_TRUE(database->Connected()) << "a store leaves open the connection that it found open";

        project.Database().SetVersion("DATABASE_GUID", CreateGUIDText());
        module.OpenProject();
        project.Database().SetVersion("DATABASE_GUID", guid);

        project.Update("CFG_USERS", user, {{"PASSWD", StoredPassword("second")}});
        EXPECT_EQ(RefusalOf([&] { module.OpenProject(); }), "Неверное имя пользователя или пароль"_cp);
        module.Password = PasswordDigest("second");
        module.OpenProject();
        project.Update("CFG_USERS", user, {{"GRANT_MASK_1", 0}});
        EXPECT_THAT(RefusalOf([&] { module.NewPoint(1, 3, "flow"); }), HasSubstr("недостаточно прав"_cp));
        project.Update("CFG_USERS", user, {{"F_DISABLED", 1}});
        EXPECT_EQ(RefusalOf([&] { module.OpenProject(); }), "Учетная запись пользователя \"operator\" отключена"_cp);
        EXPECT_TRUE(database->Connected());
    }
    EXPECT_FALSE(module.GetDatabase()->Connected());
    project.Database().SetVersion("DATABASE_GUID", CreateGUIDText());
    EXPECT_THAT(RefusalOf([&] { module.OpenProject(); }), testing::StartsWith("Обнаружена подмена базы данных"_cp));
    project.Database().SetVersion("DATABASE_GUID", guid);
}

// The open's own transaction holds its login: on a kept connection one transaction an open, and none left open.
TEST_F(Session, AnOpenLogsInInsideItsOwnTransaction) {
    const auto nextTransaction = [&] {
        const std::string row = Isql("SELECT 'next', MON$NEXT_TRANSACTION FROM MON$DATABASE");
        const std::size_t at = row.find("next ");
        return at == std::string::npos ? -1 : std::stoi(row.substr(at + 5));
    };
    const TVelServerModule::DatabaseKeep keep{module};
    module.OpenProject();
    const int first = nextTransaction(), second = nextTransaction();
    constexpr int kOpens = 3;
    for (int i = 0; i < kOpens; ++i) module.OpenProject();
    const int third = nextTransaction();
    EXPECT_EQ((third - second) - (second - first), kOpens);
    EXPECT_FALSE(module.GetDatabase()->InTransaction());

    project.Insert("CFG_USERS", {{"USER_NAME", std::string{"operator"}},
                                 {"USER_TYPE", 1},
                                 {"PASSWD", StoredPassword("first")},
                                 {"GRANT_MASK_1", 2}});
    module.UserName = "operator";
    module.Password = PasswordDigest("second");
    EXPECT_EQ(RefusalOf([&] { module.OpenProject(); }), "Неверное имя пользователя или пароль"_cp);
    EXPECT_FALSE(module.GetDatabase()->InTransaction());
    EXPECT_TRUE(module.GetDatabase()->Connected());
}

// The windows go on working while the login prompt waits for the user, and what they store meanwhile is kept: the
// open's own transaction does not wait with the prompt.
TEST_F(Session, WhatIsStoredWhileTheLoginPromptWaitsIsKept) {
    std::int32_t stored = 0;
    module.Services.changeUserPrompt = [&](TVelServerModule& asking, std::string& name, std::string& digest) {
        name = std::string{kAdministratorName};
        digest = PasswordDigest("");
        asking.GetDatabase()->Login(GetComputerNameStr() + "\\" + name, digest);
        asking.UserName = name;
        asking.Password = digest;
        stored = asking.NewPoint(1, 3, "behind");
        return true;
    };
    module.UserName = "nobody";
    module.Password = PasswordDigest("wrong");
    module.OpenProject();
    module.Services.changeUserPrompt = nullptr;
    EXPECT_FALSE(module.GetDatabase()->InTransaction());
    EXPECT_THAT(Isql(Format("SELECT 'found', COUNT(*) FROM CFG_POINTS WHERE POINT_ID = %d", stored)),
                HasSubstr("found 1"));
}

// The connection that one session keeps serves that session alone, and goes back to the server with nothing of it.
TEST_F(Session, AKeptConnectionLendsItsRightsToNoOtherSession) {
    project.Insert(
        "CFG_USERS",
        {{"USER_NAME", std::string{"viewer"}}, {"USER_TYPE", 1}, {"PASSWD", StoredPassword("")}, {"GRANT_MASK_1", 0}});
    TVelServerModule viewer;
    viewer.SetServerName("");
    viewer.SetProjectGUID(project.Guid());
    viewer.UserName = "viewer";
    viewer.Password = PasswordDigest("");
    {
        const TVelServerModule::DatabaseKeep keep{module};
        module.OpenProject();
        module.NewPoint(1, 3, "level");
        EXPECT_THAT(RefusalOf([&] { viewer.NewPoint(1, 3, "flow"); }), HasSubstr("недостаточно прав"_cp));
    }
    EXPECT_THAT(RefusalOf([&] { viewer.NewPoint(1, 3, "flow"); }), HasSubstr("недостаточно прав"_cp));
    module.NewPoint(1, 3, "flow");
}

// An open on a database connection that a long job holds is refused as the job's connection is busy, before any
// login: the user is not asked for a password that was never the trouble, nor is the job's session ended.
TEST_F(Session, AnOpenWhileABackupRunsIsRefusedWithoutALoginPrompt) {
    int prompts = 0;
    module.Services.changeUserPrompt = [&](TVelServerModule&, std::string&, std::string&) {
        ++prompts;
        return false;
    };
    module.OpenProject();
    const std::shared_ptr<IVelDatabase> database = module.GetDatabase();
    database->Connect();
    std::string zipFile, logFile;
    const std::int32_t job = database->Backup("", zipFile, logFile);
    const std::string refusal = RefusalOf([&] { module.OpenProject(); });
    database->Cancel(job);
    // The job may have ended before the open; then the open passes, and still asks nobody.
    if (!refusal.empty()) {
        EXPECT_EQ(refusal, "Выполняется другая операция с базой данных"_cp);
    }
    EXPECT_EQ(prompts, 0);
    EXPECT_THAT(boxes, testing::IsEmpty());
    module.Services.changeUserPrompt = nullptr;
    database->Disconnect(false);
}

TEST_F(Session, AfterTheServiceRestartsTheNextOpenReconnects) {
    std::optional<RunningService> service{std::in_place};
    EXPECT_TRUE(module.Services.localServerInstalled);
    module.SetServerName("127.0.0.1");
    module.OpenProject();
    TClientDataSet2& nodes = module.DataSet("CFG_NODES");
    module.RefreshDataSet(nodes);
    service.reset();
    ASSERT_TRUE(RunUntil([&] { return !module.IsConnected() && !nodes.Active(); }));
    service.emplace();
    EXPECT_TRUE(module.OpenProject());
    module.RefreshDataSet(nodes);
    EXPECT_TRUE(nodes.Active());
}

TEST_F(ModuleOnOwnServer, AfterTheProjectServerRestartsTheNextOpenReconnects) {
    module.OpenProject();
    TClientDataSet2& nodes = module.DataSet("CFG_NODES");
    module.RefreshDataSet(nodes);
    server->Kill();
    ASSERT_TRUE(RunUntil([&] { return !module.IsConnected() && !nodes.Active(); }));
    server.emplace(StartHub());
    EXPECT_TRUE(module.OpenProject());
    module.RefreshDataSet(nodes);
    EXPECT_TRUE(nodes.Active());
}

TEST_F(Session, ATypedNameWithBlanksIsStoredTrimmedAndLogsInAgainSilently) {
    int prompts = 0;
    module.Services.changeUserPrompt = [&](TVelServerModule& asking, std::string& name, std::string& digest) {
        ++prompts;
        name = std::string{"  "} + kAdministratorName + "  ";
        digest = PasswordDigest("");
        asking.GetDatabase()->Login(GetComputerNameStr() + "\\" + std::string{Trim(name)}, digest);
        return true;
    };
    module.UserName = "nobody";
    module.Password = PasswordDigest("wrong");
    module.OpenProject();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(module.UserName, kAdministratorName);
    EXPECT_THAT(boxes, ElementsAre(HasSubstr("Не удается проверить подлинность пользователя \"nobody\""_cp)));
    module.Disconnect(true);
    module.OpenProject();
    EXPECT_EQ(prompts, 1);

    module.Services.changeUserPrompt = nullptr;
    module.UserName = "nobody";
    EXPECT_NE(RefusalOf([&] { module.OpenProject(); }), "");
    EXPECT_EQ(boxes.size(), 1U) << "no prompt follows, so no warning announces one";
}

}  // namespace
}  // namespace velmora
