// The client library against the real project server and its socket service.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <sstream>

#include "core/install/folders.h"
#include "desktop/common/client/network_client.h"
#include "desktop/common/client/server_callback.h"
#include "desktop/common/client/tests/running_service.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/os/descriptor.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "tests/support/sandbox.h"
#include "tests/support/virtual_network.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::HasSubstr;

class EitherRoute : public testing::TestWithParam<std::string> {
protected:
    EitherRoute() {
        client.SetServerHost(GetParam());
        client.ProjectGUID = project.Guid();
    }

    RunningService service;
    ProjectBuilder project{FreshProject(GetParam())};
    TVelProjectDataModule client;
};

// The server takes files only from a client logged in on a project.
void LogIn(TVelProjectDataModule& client, const ProjectBuilder& project) {
    client.ProjectGUID = project.Guid();
    client.OpenProject("4.0.33", "4.0.18.431");
    client.GetDatabase()->Login(kAdministratorName, PasswordDigest(""));
}

INSTANTIATE_TEST_SUITE_P(Client, EitherRoute, testing::Values("", "127.0.0.1"),
                         [](const auto& route) { return route.param.empty() ? "LocalSocket" : "Tcp"; });

TEST_P(EitherRoute, ListsLogsInEditsAndHearsOfAnotherClientsChange) {
    EXPECT_EQ(client.UsesLocalSocket(), GetParam().empty());
    EXPECT_THAT(client.GetProjectNames(DB_ATTRIBUTE_NORMAL).Value(project.Guid()), testing::StartsWith("Plant"));
    client.OpenProject("4.0.33", "4.0.18.431");
    EXPECT_THAT(client.GetAppServer()->GetClientList(), HasSubstr(client.ClientName));
    client.GetDatabase()->Login(kAdministratorName, PasswordDigest(""));

    const auto callback = std::make_shared<TVelServerCallback>();
    std::vector<std::int32_t> changers;
    callback->OnCallback = [&](auto&, const TVelCallbackMessage& message) {
        if (message.msg == CM_TABLE_CHANGE && message.sParam == project.Guid()) changers.push_back(message.senderId);
    };
    client.GetAppServer()->RegisterCallback(0, callback);
    project.AddPoint("level");
    ASSERT_TRUE(RunUntil([&] { return !changers.empty(); }));
    EXPECT_EQ(changers.front(), project.Client().GetAppServer()->ClientID());

    TClientDataSet2& points = client.AddDataSet("CFG_POINTS").GetDetailDataSet(0);
    points.Edit();
    points.FieldByName("POINT_NAME").SetValue("depth");
    points.ApplyUpdates();
    project.Update("CFG_POINTS", {{"POINT_NAME", "depth"}}, {{"EU_UNITS", "m"}});
    points.Reload();
    EXPECT_EQ(points.FieldByName("EU_UNITS").AsString(), "m");

    client.GetDatabase()->AS_Execute("PROC_CFG_APPLY", {.params = {{"APPLY_GUID", CreateGUIDText()}}});
    EXPECT_THAT(Lines(project, "SELECT POINT_NAME FROM CFG_POINTS WHERE CONFIG_ID = 0"), testing::ElementsAre("depth"));
}

TEST_P(EitherRoute, FileArrivesIntact) {
    LogIn(client, project);
    const ScratchFolder folder;
    for (const std::size_t size : {0, 200 * 1024}) {
        std::string content(size, 0);
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i % 251);
        ASSERT_TRUE(ReplaceFile(folder.Path() / "data", content));
        const std::string copy = client.UploadFile(folder.Path() / "data", "arc");

        const auto server = client.GetAppServer();
        const std::int32_t file = server->FileOpen(copy);
        Bytes back;
        back.resize(server->FileRead(file, back, 300 * 1024));
        server->FileClose(file);
        EXPECT_TRUE(AsText(back) == content);
        client.DeleteServerFile(copy);
        EXPECT_FALSE(std::filesystem::exists(copy));
    }
    EXPECT_THAT(RefusalOf([&] { client.UploadFile(folder.Path() / "none", "arc"); }), HasSubstr("Код ошибки 2."_cp));
}

TEST(Client, DownloadReportsProgressAndLeavesNoCutFileWhenTheServerGoes) {
    const ScratchFolder folder;
    std::string content(100'000, 0);
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 253);
    ASSERT_TRUE(ReplaceFile(folder.Path() / "up", content));
    const RunningService service;
    ProjectBuilder project{FreshProject("127.0.0.1")};
    TVelProjectDataModule client;
    client.SetServerHost("127.0.0.1");
    LogIn(client, project);
    std::vector<std::pair<int, int>> progress;
    client.OnTransferProgress = [&](VELDBPROGRESS direction, int percent) {
        progress.emplace_back(direction, percent);
    };
    const std::string copy = client.UploadFile(folder.Path() / "up", "zip");
    client.DownloadFile(copy, folder.Path() / "down");
    EXPECT_EQ(ReadWholeFile(folder.Path() / "down"), content);
    using Step = std::pair<int, int>;
    EXPECT_THAT(progress, testing::ElementsAre(Step{DB_PROGRESS_UPLOAD, 65}, Step{DB_PROGRESS_UPLOAD, 100},
                                               Step{DB_PROGRESS_UPLOAD, 100}, Step{DB_PROGRESS_DOWNLOAD, 65},
                                               Step{DB_PROGRESS_DOWNLOAD, 100}, Step{DB_PROGRESS_DOWNLOAD, 100}));

    client.OnTransferProgress = [&](VELDBPROGRESS, int) { service.Kill(); };
    EXPECT_NE(RefusalOf([&] { client.DownloadFile(copy, folder.Path() / "lost"); }), "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "lost"));
    EXPECT_THAT(std::vector(std::filesystem::directory_iterator{folder.Path()}, {}), testing::SizeIs(2));
}

TEST(Client, AFileThatGrowsWhileItIsSentStaysWithinAHundredPerCent) {
    const ScratchFolder folder;
    const std::filesystem::path file = folder.Path() / "log";
    ASSERT_TRUE(ReplaceFile(file, std::string(100'000, 'a')));
    const RunningService service;
    ProjectBuilder project{FreshProject("127.0.0.1")};
    TVelProjectDataModule client;
    client.SetServerHost("127.0.0.1");
    LogIn(client, project);
    std::vector<int> percents;
    client.OnTransferProgress = [&](VELDBPROGRESS, int percent) {
        if (percents.empty()) std::ofstream{file, std::ios::app | std::ios::binary} << std::string(100'000, 'b');
        percents.push_back(percent);
    };
    client.DeleteServerFile(client.UploadFile(file, "zip"));
    EXPECT_THAT(percents, testing::ElementsAre(65, 100, 100, 100, 100));
}

TEST(Client, WrongServerOrDatabaseLeavesItDisconnected) {
    ProjectBuilder project{FreshProject()};
    const BuiltArchive built = project.AddArchive(project.AddNode("plc"), "history");
    TVelProjectDataModule client;
    client.ProjectGUID = project.Guid();
    const auto expectRefusal = [&](std::string_view database, std::string_view server, const std::string& text) {
        EXPECT_THAT(RefusalOf([&] { client.OpenProject(database, server); }), HasSubstr(text));
        EXPECT_FALSE(client.IsConnected());
    };
    expectRefusal("", "", "Не задано имя сервера проектов"_cp);
    client.SetServerHost("");
    expectRefusal("", "4.1", "Сервер проектов имеет устаревшую версию"_cp);
    expectRefusal("4.0.99", "", "(версия проекта 4.0.56, требуется версия 4.0.99 или выше)"_cp);

    TVelArchiveDataModule archive;
    archive.SetServerHost("");
    archive.DriverName = kEmbeddedDriver;
    archive.DatabaseName = built.databaseName;
    archive.ArchiveGUID = built.guid;
    archive.ProjectGUID = CreateGUIDText();
    EXPECT_EQ(RefusalOf([&] { archive.OpenArchive(); }), "База данных архива принадлежит другому проекту"_cp);

    project.Database().SetVersion("DATABASE_GUID", CreateGUIDText());
    expectRefusal("", "", "Обнаружена подмена базы данных проекта"_cp);
    project.Database().SetVersion("DATABASE_TYPE", "2");
    expectRefusal("", "", "или формат не поддерживается"_cp);
}

// Nothing answers on the port of this computer without the service: its server is reached through the local
// socket, which starts one. Another computer's refusal is told as it is.
TEST(Client, WithoutTheServiceThisComputersServerIsReachedThroughItsLocalSocket) {
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        TVelClientDataModule client;
        client.SetServerHost(host);
        EXPECT_FALSE(client.UsesLocalSocket());
        EXPECT_EQ(RefusalOf([&] { client.GetProjectNames(DB_ATTRIBUTE_NORMAL); }), "") << host;
    }
}

// The archive loader of a node on the server's own computer: it never starts a server, whether the settings send this
// computer's clients to the local socket or not, but one that a desktop client has started serves it without the
// service.
TEST(Client, ATaskOfANodeReachesOnlyAServerThatRuns) {
    const ScopedHome home;
    const std::filesystem::path settings = VelGetSpecialDir(SpecialDir::CommonEtc) / "projecthub.ini";
    EnsureFolder(settings.parent_path());
    for (const bool localAccess : {false, true}) {
        ReplaceFile(settings, localAccess ? "[SocketServer]\r\nLocalAccess=1\r\n" : "");
        TVelClientDataModule task;
        task.StartsLocalServer = false;
        task.SetServerHost("127.0.0.1");
        EXPECT_THAT(RefusalOf([&] { task.Connect(); }),
                    HasSubstr("Ошибка соединения с сервером проектов \"127.0.0.1\".\r"_cp));
        EXPECT_THROW(RemoteConnection::OpenLocal(kAppServerClassId, {}, LocalServer::RunningOnly),
                     ESocketConnectionError)
            << "nothing was started, local access " << localAccess;
    }
    std::filesystem::remove(settings);

    TVelClientDataModule task;
    task.StartsLocalServer = false;
    task.SetServerHost("127.0.0.1");
    TVelClientDataModule workbench;
    workbench.SetServerHost("127.0.0.1");
    workbench.Connect();
    EXPECT_EQ(RefusalOf([&] { task.Connect(); }), "");
    EXPECT_FALSE(task.UsesLocalSocket()) << "the port is still asked first";
}

TEST(Client, AnotherComputerThatRefusesIsReportedWithItsName) {
    SKIP_UNLESS_ISOLATED();
    VirtualNetwork network;
    const std::string other = network.AddHost().Address().Text();
    TVelClientDataModule client;
    client.SetServerHost(other);
    EXPECT_THAT(RefusalOf([&] { client.GetProjectNames(DB_ATTRIBUTE_NORMAL); }),
                HasSubstr(Format("Ошибка соединения с сервером проектов \"%s\".\r"_cp, other)));
}

// The connections this network has begun to open.
int ActiveOpens() {
    std::ifstream snmp{"/proc/net/snmp"};
    std::string names;
    std::string values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (!names.starts_with("Tcp:")) continue;
        std::istringstream name{names};
        std::istringstream value{values};
        for (std::string field, number; name >> field && value >> number;)
            if (field == "ActiveOpens") return std::stoi(number);
    }
    return -1;
}

// A host whose port takes no more connections, so that a connect waits in vain: it is dialled once, not twice.
TEST(Client, AHostThatDoesNotAnswerIsDialledOnce) {
    SKIP_UNLESS_ISOLATED();  // alone on its network, so that every connection counted is the client's
    const Descriptor listener{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {.s_addr = htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.Fd(), 0), 0);
    ASSERT_EQ(::getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const Descriptor queued{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    ASSERT_EQ(::connect(queued.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const ScopedHome home;
    const std::filesystem::path settings = VelGetSpecialDir(SpecialDir::CommonEtc) / "projecthub.ini";
    EnsureFolder(settings.parent_path());
    ASSERT_TRUE(ReplaceFile(settings, Format("[SocketServer]\r\nPort=%d\r\n", ntohs(address.sin_port))));
    TVelClientDataModule client{RemoteOptions{.connectTimeout = 100ms}};  // only spares the wait
    client.StartsLocalServer = false;
    client.SetServerHost("127.0.0.1");
    const int before = ActiveOpens();
    EXPECT_THAT(RefusalOf([&] { client.Connect(); }),
                HasSubstr("Ошибка соединения с сервером проектов \"127.0.0.1\".\r"_cp));
    EXPECT_EQ(ActiveOpens() - before, 1);
}

// A server that stops answering under a live connection: its state check gives up at the probe's own short bound,
// not at the deadline of the other calls, and a host that does not answer is not dialled again.
TEST(Client, AServerThatStopsAnsweringFailsItsStateCheckAtTheProbesBoundAndIsNotDialledAgain) {
    SKIP_UNLESS_ISOLATED();  // alone on its network, so that every connection counted is the client's
    const RunningService service;
    // The other calls keep a deadline far past the machine's worst, which the probe must not wait for.
    TVelClientDataModule client{RemoteOptions{.callTimeout = 2 * kPatience, .probeTimeout = 100ms}};
    client.SetServerHost("127.0.0.1");
    client.GetAppServer();  // connected without a probe, so that only the one below meets the short bound
    const HeldProcess stopped{service.Id()};
    ASSERT_TRUE(stopped);
    const int before = ActiveOpens();
    const Deadline withinPatience{kPatience};
    EXPECT_THAT(
        RefusalOf([&] { client.Connect(); }),
        AllOf(HasSubstr("Ошибка соединения с сервером проектов \"127.0.0.1\".\r"_cp), HasSubstr(kTimedOutText)));
    EXPECT_FALSE(withinPatience.Passed()) << "the probe waited as long as any call";
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(ActiveOpens() - before, 0);
}

TEST(Client, LostConnectionClosesTheDataSetsAndConnectOpensANewOne) {
    const ProjectBuilder project{FreshProject()};
    TVelProjectDataModule client;
    client.ProjectGUID = project.Guid();
    client.SetServerHost("127.0.0.1");
    TClientDataSet2& nodes = client.AddDataSet("CFG_NODES");
    const RunningService first;
    client.OpenProject();
    nodes.Open();
    client.GetAppServer()->RegisterCallback(0, std::make_shared<TVelServerCallback>());

    first.Kill();
    EXPECT_TRUE(RunUntil([&] { return !nodes.Active(); }));
    for (int restarts = 0; restarts < 2; ++restarts) {
        const RunningService next;  // the second finds the client with a connection that has died unnoticed
        client.OpenProject();
        nodes.Open();
    }
}

TEST(Client, ServerThatIsLeavingForLackOfClientsGivesWayToANewOne) {
    TVelClientDataModule client;
    client.SetServerHost("");
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(RefusalOf([&] { client.GetProjectNames(DB_ATTRIBUTE_NORMAL); }), "") << round;
        client.Disconnect();
    }
}

class Discovery : public testing::Test {
protected:
    template <class Condition>
    bool ListenUntil(Condition condition) {
        return WaitUntil([&] {
            client.HandleTimer();
            if (WaitAny({client.Fd()}, kNoWait) == 0) client.HandleReadable();
            return condition();
        });
    }

    TNetworkClient client{50ms};
};

TEST_F(Discovery, FindsTheServiceOfAnotherHost) {
    SKIP_UNLESS_ISOLATED();
    VirtualNetwork network;
    const VirtualHost& other = network.AddHost();
    ASSERT_TRUE(client.Open());
    const ChildProcess service = [&] {
        const HostVisit visit = other.Enter();
        return ChildProcess{{"projecthubsvc"}};
    }();
    ASSERT_TRUE(ListenUntil([&] { return !client.Servers().empty(); }));
    EXPECT_THAT(client.Servers(),
                testing::ElementsAre(FoundServer{other.Address().Text(), GetComputerNameStr(), true}));
}

TEST_F(Discovery, RecoversFromAShortDatagramAndSavesOnlyWhatItHasHeard) {
    SKIP_UNLESS_ISOLATED();
    TMemIniFile settings{"[Servers]\n10.0.0.1=old\n"};
    client.LoadServers("Servers", settings);
    int errors = 0;
    int announcements = 0;
    TNetworkClientLink link;
    link.OnServerFound = [&](auto&, auto&) { ++announcements; };
    client.AddLink(link);
    client.OnError = [&](int, auto&) { ++errors; };
    ASSERT_TRUE(client.Open());
    client.SendTo(AsBytes("abc"), kLoopbackAddress);
    ASSERT_TRUE(ListenUntil([&] { return errors == 1 && client.IsOpen(); }));

    client.AddServer("203.0.113.1", "far");
    for (int i = 0; i < 2; ++i) client.SendTo(MakeServerAnnouncement("near"), kLoopbackAddress);
    ASSERT_TRUE(ListenUntil([&] { return announcements == 2; }));
    EXPECT_THAT(client.Servers(),
                testing::ElementsAre(FoundServer{"10.0.0.1", "old", false}, FoundServer{"127.0.0.1", "near", true}));
    settings.EraseSection("Servers");
    client.SaveServers("Servers", settings);
    EXPECT_THAT(settings.ReadSection("Servers"), testing::ElementsAre("127.0.0.1"));
}

}  // namespace
}  // namespace velmora
