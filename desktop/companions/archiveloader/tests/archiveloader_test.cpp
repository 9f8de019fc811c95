// From a point and an event of a running node to the rows of its archive database.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "desktop/common/client/client_data_module.h"
#include "platform/firebird/engine.h"
#include "platform/remote/connection.h"
#include "runtime/link/archive/file_kinds.h"
#include "runtime/link/testing/bare_peer.h"
#include "runtime/link/testing/linked_nodes.h"
#include "runtime/tasks/testing/stepped_node.h"
#include "server/interfaces/constants.h"
#include "server/interfaces/socket_settings.h"
#include "tests/support/project/test_project.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

class Archiving : public testing::Test {
protected:
    Archiving() {
        config.projectGuid = project.Guid();
        config.AddTask(kArchiveLoaderTaskId, TaskGroup::Arch).waitMode = TaskWaitMode::None;
        ArchiveRecord& row = config.Add<ArchiveRecord>();
        row.nodeNo = 1;
        row.flags = ArchiveFlags::Active;
        row.archiveGuid = archive.guid;
        row.driverName = kEmbeddedDriver;
        row.databaseName = archive.databaseName;
        row.params = "password=secret";
        level.flags = PointFlags::Archive;
        EventRecord& high = config.AddEvent("High", EventType::Analog, level);
        high.flags = EventFlags::Archive;
        config.AddCondition(high, ConditionType::GE, 50);

        node.emplace(config, TestNodeOptions{.home = std::getenv("VELMORA_HOME")});
        folder = node->DataFolder() / "archive";
        // No project server runs until a test starts one.
        project.Module().CloseProject();
        project.Module().Disconnect(false);
        project.LetGo();
        EXPECT_TRUE(WaitUntil([] { return !ServerRuns(); }));
    }

    static bool ServerRuns() {
        try {
            RemoteConnection::OpenLocal(kAppServerClassId, {}, LocalServer::RunningOnly);
            return true;
        } catch (const ESocketConnectionError&) {
            return false;
        }
    }

    void Produce(double value) {
        node->Write(level, value);
        ASSERT_TRUE(WaitUntil([&] {
            return std::ranges::count(ArchivedPoints(folder), value, &ArchivedPoint::value) != 0;
        })) << node->Journal();
    }

    // Of the rows in all day tables of that kind.
    std::string CountInArchive(std::string_view kind, std::string_view condition) const {
        const std::string script = StrPrintf(
            "SET TERM ^; SET LIST ON^ EXECUTE BLOCK RETURNS (TOTAL INT) AS DECLARE T CHAR(31); DECLARE N INT; BEGIN "
            "TOTAL = 0; FOR SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING '%s' INTO T "
            "DO BEGIN EXECUTE STATEMENT 'SELECT COUNT(*) FROM ' || T || ' WHERE %s' INTO N; TOTAL = TOTAL + N; END "
            "SUSPEND; END^\n",
            kind, condition);
        PrepareEngine();
        const ProgramResult tool = RunProgram({"isql-fb", "-user", "VELMORA4", archive.databaseName}, script);
        const std::size_t label = tool.output.find("TOTAL");
        return label == std::string::npos ? tool.errors : std::string{StrTrim(tool.output.substr(label + 5), " \n")};
    }

    ProjectBuilder project{FreshProject()};
    const BuiltArchive archive = project.AddArchive(project.AddNode("plc"), "history");
    NodeConfig config = WithLinkTasks(NodeConfig{}, 1);
    PointRecord& level = config.AddPoint("Level");
    std::optional<TestNode> node;
    std::filesystem::path folder;
};

TEST_F(Archiving, FinishedFilesReachTheDatabaseOnceTheServerIsUp) {
    Produce(10);
    node->Signal(kPointClientKind, TaskEvt::Usr1);
    // The line says what failed in the engineer's words, with nothing of the program's inner workings before them.
    ASSERT_TRUE(node->WaitForJournal("Ошибка загрузки файлов POINT (*.pnt). Ошибка соединения с сервером проектов"_cp))
        << ToUtf8(node->Journal());
    EXPECT_THAT(FileNames(folder, ".pnt"), ElementsAre("00000001.pnt"));

    const ChildProcess service{{"projecthubsvc"}};
    BarePeer::Calling(kDefaultSocketServerPort);
    ASSERT_TRUE(ReplaceFile(folder / "00000000.pnt", "damaged\r\nfile"));
    Produce(60);
    node->Signal(kArchiveLoaderTaskId, TaskEvt::Usr1);
    ASSERT_TRUE(WaitUntil([&] { return FileNames(folder, ".pnt").size() == 1; })) << ToUtf8(node->Journal());
    EXPECT_THAT(FileNames(folder, ".pnt"), ElementsAre("00000002.pnt")) << "it is still being written";
    EXPECT_THAT(FileNames(folder, ".err"), ElementsAre(EndsWith("_00000000_pnt.err")));

    ASSERT_TRUE(WaitUntil([&] {
        return ReadWholeFile(folder / "00000001.evt").value_or("").find("6.000000000000000E+001") != std::string::npos;
    }));
    node->Signal(kPointServerKind, TaskEvt::Usr1);
    node->Signal(kEventClientKind, TaskEvt::Usr1);
    ASSERT_TRUE(WaitUntil([&] { return FileNames(folder).size() == 1; })) << ToUtf8(node->Journal());
    EXPECT_EQ(CountInArchive("POINT_2", "POINT_ID = 1001 AND N_VALUE IN (10, 60)"), "2");
    EXPECT_EQ(CountInArchive("POINT_CUR", "POINT_ID = 1001 AND N_VALUE = 60"), "1");
    EXPECT_EQ(CountInArchive("EVENT_2", "EVENT_ID = 1001 AND N_VALUE = 60"), "1");

    node->Signal(kArchiveLoaderTaskId, TaskEvt::LogCfg);
    EXPECT_TRUE(node->WaitForJournal("Параметры: password=************\n"_cp));
}

// A writer stopped or killed says nothing of its last file, and events may not close another for days.
TEST_F(Archiving, FilesThatWaitFromBeforeItsStartAreLoadedWithoutAWord) {
    Produce(60);
    node->Signal(kPointClientKind, TaskEvt::Usr1);
    ASSERT_TRUE(node->WaitForJournal("Ошибка загрузки файлов POINT (*.pnt)"_cp)) << ToUtf8(node->Journal());
    ASSERT_TRUE(WaitUntil([&] {
        return ReadWholeFile(folder / "00000001.evt").value_or("").find("6.000000000000000E+001") != std::string::npos;
    }));
    node->Signal(kEventClientKind, TaskEvt::Usr1);
    ASSERT_TRUE(node->WaitForJournal("Ошибка загрузки файлов EVENT (*.evt)"_cp)) << ToUtf8(node->Journal());

    const ChildProcess service{{"projecthubsvc"}};
    BarePeer::Calling(kDefaultSocketServerPort);
    const int killed = node->Task(kArchiveLoaderTaskId).processId;
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] {
        return !std::filesystem::exists(folder / "00000001.pnt") && !std::filesystem::exists(folder / "00000001.evt");
    })) << ToUtf8(node->Journal());
    EXPECT_NE(node->Task(kArchiveLoaderTaskId).processId, killed);
    EXPECT_EQ(CountInArchive("POINT_2", "POINT_ID = 1001 AND N_VALUE = 60"), "1");
    EXPECT_EQ(CountInArchive("EVENT_2", "EVENT_ID = 1001 AND N_VALUE = 60"), "1");
}

// On one computer, the server that the workbench has started through its local socket takes the files without the
// service; the loader itself starts none.
TEST_F(Archiving, OnTheServersOwnComputerTheServerAloneTakesTheFiles) {
    Produce(10);
    node->Signal(kPointClientKind, TaskEvt::Usr1);
    ASSERT_TRUE(node->WaitForJournal("Ошибка загрузки файлов POINT (*.pnt)"_cp)) << ToUtf8(node->Journal());
    EXPECT_FALSE(ServerRuns());

    TVelClientDataModule workbench;
    workbench.SetServerHost("127.0.0.1");
    workbench.Connect();
    node->Signal(kArchiveLoaderTaskId, TaskEvt::Usr1);
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(folder / "00000001.pnt"); }))
        << ToUtf8(node->Journal());
    EXPECT_EQ(CountInArchive("POINT_2", "POINT_ID = 1001 AND N_VALUE = 10"), "1");
}

// The folder turns read-only under its writer and loader, as a failing disk does, until the object goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_{folder} {
        mounted_ = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted_ && ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            Leave();
        }
    }
    ~ReadOnlyFolder() { Leave(); }
    explicit operator bool() const { return mounted_; }
    void Leave() {
        if (std::exchange(mounted_, false)) ::umount2(folder_.c_str(), MNT_DETACH);
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(Archiving, AFileLoadedButNotRemovableIsNeverLoadedAgain) {
    Produce(10);
    node->Signal(kPointClientKind, TaskEvt::Usr1);
    ASSERT_TRUE(node->WaitForJournal("Ошибка загрузки файлов POINT (*.pnt)"_cp)) << ToUtf8(node->Journal());
    ReadOnlyFolder readOnly{folder};
    if (!readOnly) GTEST_SKIP() << "no mount namespace of our own";

    const ChildProcess service{{"projecthubsvc"}};
    BarePeer::Calling(kDefaultSocketServerPort);
    const std::string notRemoved = "Ошибка удаления файла \"00000001.pnt\""_cp;
    for (std::size_t batch = 1; batch <= 2; ++batch) {
        node->Signal(kArchiveLoaderTaskId, TaskEvt::Usr1);
        ASSERT_TRUE(WaitUntil([&] { return CountOf(node->Journal(), notRemoved) == batch; }))
            << ToUtf8(node->Journal());
    }
    EXPECT_EQ(CountOf(node->Journal(), "Файл \"00000001.pnt\" загружен"_cp), 1U) << ToUtf8(node->Journal());

    readOnly.Leave();
    node->Signal(kArchiveLoaderTaskId, TaskEvt::Usr1);
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(folder / "00000001.pnt"); }))
        << ToUtf8(node->Journal());
    EXPECT_EQ(CountOf(node->Journal(), "Файл \"00000001.pnt\" загружен"_cp), 1U) << ToUtf8(node->Journal());
    EXPECT_EQ(CountInArchive("POINT_2", "POINT_ID = 1001 AND N_VALUE = 10"), "1");
}

// A writer that reuses the name and the inode of such a file writes new records: they are loaded, not set aside.
TEST_F(Archiving, AFileWrittenAgainInPlaceOfOneThatCouldNotBeRemovedIsLoaded) {
    Produce(10);
    node->Signal(kPointClientKind, TaskEvt::Usr1);
    ASSERT_TRUE(node->WaitForJournal("Ошибка загрузки файлов POINT (*.pnt)"_cp)) << ToUtf8(node->Journal());
    // Opened before the folder turns read-only, it still reaches the writable folder below.
    const int writable = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(writable, 0);
    ReadOnlyFolder readOnly{folder};
    if (!readOnly) {
        ::close(writable);
        GTEST_SKIP() << "no mount namespace of our own";
    }

    const ChildProcess service{{"projecthubsvc"}};
    BarePeer::Calling(kDefaultSocketServerPort);
    const std::string loaded = "Файл \"00000001.pnt\" загружен"_cp;
    node->Signal(kArchiveLoaderTaskId, TaskEvt::Usr1);
    ASSERT_TRUE(WaitUntil([&] { return CountOf(node->Journal(), loaded) == 1; })) << ToUtf8(node->Journal());

    const std::string records = ReadWholeFile(folder / "00000001.pnt").value_or("");
    ASSERT_FALSE(records.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int file = ::openat(writable, "00000001.pnt", O_WRONLY | O_TRUNC | O_CLOEXEC);
    ::close(writable);
    ASSERT_GE(file, 0);
    const bool written = ::write(file, records.data(), records.size()) == static_cast<ssize_t>(records.size());
    ::close(file);
    ASSERT_TRUE(written);

    node->Signal(kArchiveLoaderTaskId, TaskEvt::Usr1);
    ASSERT_TRUE(WaitUntil([&] { return CountOf(node->Journal(), loaded) == 2; })) << ToUtf8(node->Journal());
    // The same records again: the archive holds them once.
    EXPECT_EQ(CountInArchive("POINT_2", "POINT_ID = 1001 AND N_VALUE = 10"), "1");
}

// Files announced in the wake-up that also brings STOP are still taken: the loader ends after its user events.
TEST(ArchiveLoader, EndsOnlyAfterTheLoadRequestsThatCameWithTheStop) {
    SteppedNode node;
    node.List(kArchiveLoaderTaskId, "archiveloader");
    ChildProcess& loader = node.Start(kArchiveLoaderTaskId, SteppedNode::Command({"archiveloader", "-g12"}));
    node.Send(kArchiveLoaderTaskId, TaskEvt::Stop, SignalFlags::NoWake);
    node.Send(kArchiveLoaderTaskId, TaskEvt::Usr3, SignalFlags::NoWake);
    node.Send(kArchiveLoaderTaskId, TaskEvt::Usr1);
    EXPECT_EQ(loader.Wait(), 0) << loader.Errors();

    const std::string journal = node.JournalText();
    const size_t points = journal.find("Принято событие USR1 1 раз"_cp);
    const size_t events = journal.find("Принято событие USR3 1 раз"_cp);
    const size_t end = journal.find("Остановка по событию STOP"_cp);
    ASSERT_NE(points, std::string::npos) << journal;
    ASSERT_NE(events, std::string::npos) << journal;
    EXPECT_LT(points, events) << journal;
    EXPECT_LT(events, end) << journal;
}

}  // namespace
}  // namespace velmora
