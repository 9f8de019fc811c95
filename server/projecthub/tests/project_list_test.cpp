#include "platform/remote/wire/packet.h"
#include "server/projecthub/tests/hub_test.h"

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

TEST_F(Projects, SurviveARestartInAPrivateFileAndKeepPasswordsOutOfTheLog) {
    const std::string shared = Add("a", "\"password=top secret\"");
    client->projects->SetProjectInfo(shared, "Attributes=8");
    const std::string plain = Add("b");
    client->projects->Rename(plain, "c");
    EXPECT_THAT(Refusal([&] { client->projects->Rename(plain, "a"); }), HasSubstr("уже существует"_cp));
    EXPECT_THAT(Refusal([&] { client->projects->Rename(plain, "x=y"); }), HasSubstr("не может быть пустым"_cp));
    Restart();

    EXPECT_EQ(client->projects->GetProjectList(0x88), shared + "=a," + plain + "=c");
    EXPECT_EQ(client->projects->GetProjectList(0x80), plain + "=c");
    EXPECT_THAT(client->projects->GetProjectInfo(shared), HasSubstr("Params=\"\"password=top secret\"\""));
    EXPECT_EQ(fs::status(etc / "projecthub.cfg").permissions(), fs::perms{0600});
    EXPECT_THAT(*ReadWholeFile(client->server->GetLogFileName()),
                AllOf(HasSubstr("LoadItem"), Not(HasSubstr("secret"))));
}

TEST_F(Projects, ALockKeepsOthersOutUntilItsHolderHasGone) {
    const std::string locked = Add("a", "", true);
    HubClient other;
    EXPECT_THAT(Refusal([&] { other.projects->Open(locked); }), HasSubstr("Причина блокировки: Создание проекта"_cp));
    EXPECT_THAT(Refusal([&] { other.projects->Remove(locked, true); }), HasSubstr("используется другим"_cp));
    client.reset();
    EXPECT_TRUE(WaitUntil([&] { return Refusal([&] { other.projects->Open(locked); }).empty(); }));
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

TEST_F(Projects, AServerStartedOnDemandEndsWithItsLastClient) {
    hub->Stop();
    const ChildProcess onDemand = StartHub({"-OnDemand"});
    EXPECT_THAT(HubClient{}.server->GetDriverFilter("InterBase"), testing::EndsWith("(*.ib;*.gdb)|*.ib;*.gdb"));
    EXPECT_EQ(onDemand.Wait(), 0);
}

}  // namespace
}  // namespace velmora
