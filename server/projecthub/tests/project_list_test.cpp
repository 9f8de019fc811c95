#include <thread>

#include "platform/base/format.h"
#include "platform/os/last_error.h"
#include "platform/remote/wire/packet.h"
#include "server/projecthub/projects/database_list.h"
#include "server/projecthub/tests/hub_test.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class Projects : public HubTest {
protected:
    std::string Add(std::string name, const std::string& params = {}, bool locked = false) {
        std::string newGuid;
        client->projects->AddNew(kEmbedded, folder / (name + ".fdb"), params, locked, name, newGuid);
        return newGuid;
    }

    std::string name;
    std::string log;
};

TEST_F(Projects, SurviveARestartInAPrivateFileAndKeepPasswordsToTheServer) {
    const std::string shared = Add("a", "\"password=top secret\"");
    client->projects->SetProjectInfo(shared, "Attributes=8");
    const std::string plain = Add("b");
    client->projects->Rename(plain, "c");
    EXPECT_THAT(Refusal([&] { client->projects->Rename(plain, "a"); }), HasSubstr("уже существует"_cp));
    EXPECT_THAT(Refusal([&] { client->projects->Rename(plain, "x=y"); }), HasSubstr("не может быть пустым"_cp));
    Restart();

    EXPECT_EQ(client->projects->GetProjectList(0x88), shared + "=a," + plain + "=c");
    EXPECT_EQ(client->projects->GetProjectList(0x80), plain + "=c");
    // The password stays with the server, which opens the database: no client reads it.
    EXPECT_THAT(*ReadWholeFile(etc / "projecthub.cfg"), HasSubstr("password=top secret"));
    EXPECT_THAT(client->projects->GetProjectInfo(shared), AllOf(HasSubstr("Params="), Not(HasSubstr("secret"))));
    EXPECT_EQ(fs::status(etc / "projecthub.cfg").permissions(), fs::perms{0600});
    EXPECT_THAT(*ReadWholeFile(client->server->GetLogFileName()),
                AllOf(HasSubstr("LoadItem"), Not(HasSubstr("secret"))));
}

TEST_F(Projects, AListThatCannotBeReadIsJournalledUnderItsCall) {
    fs::remove_all(etc);
    ReplaceFile(etc, "");
    EXPECT_THAT(Refusal([&] { client->projects->GetProjectList(0x88); }), HasSubstr("Код ошибки"_cp));
    fs::remove(etc);
    EnsureFolder(etc);
    EXPECT_THAT(*ReadWholeFile(client->server->GetLogFileName()),
                HasSubstr("Ошибка при вызове IVelProjectList.GetProjectList."_cp));
}

TEST_F(Projects, ALockKeepsOthersOutUntilItsHolderHasGone) {
    const std::string locked = Add("a", "", true);
    HubClient other;
    EXPECT_THAT(Refusal([&] { other.projects->Open(locked); }), HasSubstr("Причина блокировки: Создание проекта"_cp));
    EXPECT_THAT(Refusal([&] { other.projects->Remove(locked, true); }), HasSubstr("используется другим"_cp));
    client.reset();
    EXPECT_TRUE(WaitUntil([&] { return Refusal([&] { other.projects->Open(locked); }).empty(); }));
}

// The lock goes by the listed project, whatever type and file the client gives it.
TEST_F(Projects, ALockTakesTheRightOnTheListedProject) {
    MakeProject();
    client.reset();
    HubClient stranger;
    stranger.projects->Open(guid);
    stranger.database->SetDatabaseType(DB_TYPE_ARCHIVE);
    EXPECT_THAT(Refusal([&] { stranger.database->LockDatabase("x"); }), HasSubstr("недостаточно прав"_cp));
    stranger.database->SetDatabaseType(DB_TYPE_PROJECT);
    stranger.database->SetDatabaseName(folder / "nowhere.fdb");
    EXPECT_THAT(Refusal([&] { stranger.database->LockDatabase("x"); }), HasSubstr("недостаточно прав"_cp));
    HubClient other;
    EXPECT_EQ(Refusal([&] { other.projects->Open(guid); }), "");
}

TEST_F(Projects, AFileIsRecognisedAndItsCopyIsRefused) {
    MakeProject();
    fs::copy(file, folder / "copy.fdb");
    std::string found;
    const auto addFile = [&](const char* path) {
        return Refusal([&] { client->projects->AddFile(folder / path, name, found); });
    };
    EXPECT_THAT(addFile("copy.fdb"), HasSubstr("является копией проекта \"Plant\""_cp));
    EXPECT_THAT(addFile("missing.fdb"), HasSubstr("Файл не найден"_cp));

    client->projects->Remove(guid, true);
    EXPECT_EQ(addFile("plant.fdb"), "");
    EXPECT_EQ(found, guid);
    EXPECT_EQ(name, "plant");
}

TEST_F(Projects, JobsNeedTheRightWhateverTheClientCallsTheDatabase) {
    MakeProject();
    const auto refusals = [&](IVelDatabase& database) {
        std::vector<std::string> texts{Refusal([&] { database.CreateDatabase("", "", log); }),
                                       Refusal([&] { database.Restore("", "", "x.zip", log); }),
                                       Refusal([&] { database.SetVersion("DATABASE", "1"); })};
        database.Connect();
        texts.push_back(Refusal([&] { database.Update("", log); }));
        database.Disconnect(true);
        return texts;
    };
    HubClient stranger;
    stranger.projects->Open(guid);
    stranger.database->SetDatabaseType(DB_TYPE_ARCHIVE);
    stranger.database->SetDatabaseGUID("{forged}");
    EXPECT_THAT(refusals(*stranger.database), testing::Each(HasSubstr("недостаточно прав"_cp)));
    stranger.database->SetParams("lc_ctype=SPOILT");
    EXPECT_THAT(Refusal([&] { stranger.database->Restore("", "", "x.zip", log); }), HasSubstr("недостаточно прав"_cp));

    client->projects->SetProjectInfo(guid, "Attributes=1");
    EXPECT_THAT(refusals(Database()), testing::Each(HasSubstr("Только чтение"_cp)));
    client->projects->Open(Add("other"));
    EXPECT_EQ(Database().UserGrantMask1(), 0);
    EXPECT_THROW(Database().Connect(), EDatabaseNotFound);
}

TEST_F(Projects, FilesStayInTheTemporaryFolderAndCountsAreChecked) {
    IVelAppServer& server = *client->server;
    client->OpenArchive(folder / "a.fdb");
    client->Upload(folder / "x.txt", "abc");
    EXPECT_FALSE(fs::exists(folder / "x.txt"));

    const std::int32_t id = server.FileOpen("..\\x.txt");
    Bytes buffer;
    EXPECT_EQ(server.FileRead(id, buffer, 5), 3);
    EXPECT_EQ(AsText(buffer), std::string_view("abc\0\0", 5));
    EXPECT_NE(Refusal([&] { server.FileRead(id, buffer, -1); }), "");
    EXPECT_NE(Refusal([&] { server.FileRead(id, buffer, kMaxPacketSize + 1); }), "");
    EXPECT_NE(Refusal([&] { server.FileWrite(server.FileCreate("y"), Bytes(2), 3); }), "");
    EXPECT_EQ(Refusal([&] { HubClient{}.server->FileClose(id); }), "Файл не открыт."_cp);
}

TEST_F(Projects, OnlyTheServerTellsAClientHowItsJobGoes) {
    MakeProject();
    HubClient other;
    for (HubClient* sender : {&other, &*client}) {
        EXPECT_THAT(Refusal([&] {
                        sender->server->Broadcast(client->server->ClientID(), CM_PROGRESS_STATE, DB_PROGRESS_COMPLETE,
                                                  100, "");
                    }),
                    HasSubstr("недостаточно прав"_cp));
    }
}

// However many files a client leaves open, the server keeps descriptors for the others and their databases.
TEST_F(Projects, AClientKeepsOnlyAFewFilesOpen) {
    IVelAppServer& server = *client->server;
    client->OpenArchive(folder / "a.fdb");
    std::vector<std::int32_t> open;
    std::string refusal;
    std::string name;
    while (open.size() < 100 && refusal.empty()) {
        refusal = Refusal([&] { open.push_back(server.FileCreateTmp("f", name)); });
    }
    EXPECT_THAT(refusal, HasSubstr("Ошибка создания файла"_cp));
    server.FileClose(open.front());
    EXPECT_EQ(Refusal([&] { server.FileClose(server.FileCreateTmp("f", name)); }), "");
    HubClient other;
    other.OpenArchive(folder / "b.fdb");
    other.Upload("x", "abc");
    EXPECT_EQ(other.Download("x"), "abc");
}

// A client reaches only the files that it has made, may make them only with a login or an archive open, and all
// clients' uploads together have a limit.
class ClientFileLimits : public HubTest {
protected:
    ClientFileLimits() : HubTest{"[Options]\nClientFilesLimit=1\n"} {}
};

TEST_F(ClientFileLimits, FilesAreTheirClientsOwnAndTheirSizeIsLimited) {
    HubClient other;
    EXPECT_THAT(Refusal([&] { other.Upload("x.txt", "abc"); }), HasSubstr("недостаточно прав"_cp));
    MakeProject();
    client->Upload("x.txt", "abc");
    other.OpenArchive(folder / "a.fdb");

    const auto otherReaches = [&](const std::function<void(IVelAppServer&)>& call) {
        return Refusal([&] { call(*other.server); });
    };
    EXPECT_NE(otherReaches([](IVelAppServer& server) { server.FileOpen("x.txt"); }), "");
    EXPECT_NE(otherReaches([](IVelAppServer& server) { server.FileCreate("x.txt"); }), "");
    std::int32_t high = 0;
    std::int32_t low = 0;
    EXPECT_FALSE(other.server->FileExists("x.txt", high, low));
    EXPECT_FALSE(other.server->FileDelete("x.txt"));
    EXPECT_EQ(client->Download("x.txt"), "abc");

    const Bytes half((1 << 19) + 1);
    const std::int32_t big = client->server->FileCreate("big");
    client->server->FileWrite(big, half, static_cast<std::int32_t>(half.size()));
    const std::int32_t more = other.server->FileCreate("more");
    EXPECT_THAT(Refusal([&] { other.server->FileWrite(more, half, static_cast<std::int32_t>(half.size())); }),
                HasSubstr("Ошибка записи файла"_cp));
    client->server->FileClose(big);
    EXPECT_TRUE(client->server->FileDelete("big"));
    other.server->FileWrite(more, half, static_cast<std::int32_t>(half.size()));
}

// Parallel guesses of one user's password wait their turns, the user is locked after a few, and both go to the
// project's journal and the server's log, which only the server's owner and group read.
class LoginLock : public HubTest {
protected:
    LoginLock() : HubTest{"[Logins]\nLockFailures=4\n"} {}
};

TEST_F(LoginLock, ParallelGuessesAreCheckedOneByOneUntilTheUserIsLocked) {
    MakeProject();
    constexpr int kGuessers = 6;
    std::vector<std::string> refusals(kGuessers);
    {
        std::vector<std::jthread> guessers;
        for (int n = 0; n < kGuessers; ++n) {
            guessers.emplace_back([&, n] {
                HubClient guesser;
                guesser.projects->Open(guid);
                refusals[n] = Refusal([&] { guesser.database->Login("Администратор"_cp, "guess"); });
            });
        }
    }
    EXPECT_THAT(refusals, testing::Each(std::string{"Неверное имя пользователя или пароль"_cp}));
    HubClient late;
    late.projects->Open(guid);
    EXPECT_EQ(Refusal([&] { late.LogIn(); }), "Неверное имя пользователя или пароль"_cp);

    const std::vector<SqlRow> journal =
        RunSql(file, "SELECT EVENT_MESSAGE FROM SYS_EVENT_LOG WHERE EVENT_CATEGORY = 0");
    std::vector<std::string> messages;
    for (const SqlRow& row : journal) messages.push_back(row[0].AsText());
    const std::string failure = "Неудачная попытка входа пользователя \"Администратор\" с адреса 127.0.0.1"_cp;
    const std::string lock =
        "Учетная запись пользователя \"Администратор\" заблокирована на 15 мин. после 4 неудачных попыток входа подряд"_cp;
    EXPECT_THAT(messages, testing::UnorderedElementsAre(failure, failure, failure, failure, lock));
    const std::filesystem::path log = client->server->GetLogFileName();
    EXPECT_THAT(*ReadWholeFile(log), AllOf(HasSubstr("заблокирована на 15 мин."_cp),
                                           HasSubstr("127.0.0.1 (учетная запись временно заблокирована)"_cp)));
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms{0640});
}

TEST_F(Projects, AServerStartedOnDemandEndsWithItsLastClient) {
    hub->Stop();
    const ChildProcess onDemand = StartHub({"-OnDemand"});
    EXPECT_THAT(HubClient{}.server->GetDriverFilter("InterBase"), testing::EndsWith("(*.ib;*.gdb)|*.ib;*.gdb"));
    EXPECT_EQ(onDemand.Wait(), 0);
}

// A folder of the list that cannot be made is said with the system's code and text, by loading and saving alike.
TEST(DatabaseList, AFolderThatCannotBeMadeIsSaidWithItsCode) {
    const ScratchFolder folder;
    ReplaceFile(folder / "file", "");
    const ClientRegistry clients;
    TVelDatabaseList list{folder / "file" / "etc" / "projecthub.cfg", clients};
    const std::string reason = Format("Код ошибки %d. %s"_cp, ENOTDIR, SystemErrorText(ENOTDIR));
    EXPECT_THAT([&] { list.SaveToFile(); }, testing::ThrowsMessage<EVelDatabaseList>(reason));
    EXPECT_THAT([&] { list.LoadFromFile(false); }, testing::ThrowsMessage<EVelDatabaseList>(reason));
}

}  // namespace
}  // namespace velmora
