// The wizards' jobs that make databases, update and restore archives and import archive data, against the real
// project server: what reaches the server's list, the project's tables and the data folder.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "core/log/log.h"
#include "core/time/date_time.h"
#include "desktop/workbench/jobs/archive_backup.h"
#include "desktop/workbench/jobs/archive_creation.h"
#include "desktop/workbench/jobs/archive_import.h"
#include "desktop/workbench/jobs/archive_restore.h"
#include "desktop/workbench/jobs/archive_update.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/jobs/project_creation.h"
#include "desktop/workbench/jobs/project_restore.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/string_list.h"
#include "platform/controls/services/event_loop.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "runtime/link/archive/archive_records.h"
#include "tests/support/project/test_project.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr const char* kServer = "";  // the local socket of the test's own server

class DatabaseJobs : public testing::Test {
protected:
    DatabaseJobs() {
        previous_ = SetMessageBoxHandler([this](const TMessageBox& box) {
            messages.push_back(box.text);
            return answer;
        });
    }
    // Each test has a home and so a project server of its own: the modules that it connected go with it, so that the
    // next test does not reach the server of this one.
    ~DatabaseJobs() override {
        SetMessageBoxHandler(previous_);
        ServerModuleList().Clear();
    }

    // Runs the job to its end, as the wizard's window would.
    static void Run(TJobController& controller) {
        controller.Start();
        if (controller.Page() != WizardPage::Running) return;
        TTimer limit;
        bool late = false;
        limit.StartOnce(std::chrono::seconds{120}, [&] { late = true; });
        ASSERT_TRUE(RunEventLoop([&] { return controller.Ended() || late; }));
        ASSERT_FALSE(late);
    }

    static TVelServerModule& Server() {
        TVelServerModule& server = ServerModuleList().FindOrCreateServer(kServer);
        server.ConnectServer();
        return server;
    }
    static std::vector<std::string> ServerProjects() {
        std::vector<std::string> list;
        EXPECT_TRUE(Server().GetServerProjectList(list));
        return list;
    }
    static bool Listed(const std::string& guid) {
        return std::ranges::any_of(ServerProjects(), [&](const std::string& item) { return item.starts_with(guid); });
    }

    ScopedHome home;  // the default-name counters live in the user's settings
    std::vector<std::string> messages;
    TModalResult answer = TModalResult::mrYes;

private:
    TMessageBoxHandler previous_;
};

NewProjectInputs NewProject(const std::string& name) {
    return {.serverName = kServer, .projectName = name, .databaseName = name + ".fdb", .driverName = kEmbeddedDriver};
}

TEST_F(DatabaseJobs, ANewProjectIsListedAndACancelledOneLeavesNoEntryAndNoFile) {
    TProjectCreateJob made{NewProject("Made" + CreateGUIDIdent().substr(0, 8))};
    made.Counter = 7;
    {
        TJobController controller{made};
        Run(controller);
        ASSERT_EQ(controller.Page(), WizardPage::Done) << (messages.empty() ? "" : ToUtf8(messages.back()));
    }
    EXPECT_TRUE(Listed(made.ProjectGuid()));
    EXPECT_TRUE(fs::exists(ToUtf8(made.Inputs.databaseName)));
    EXPECT_EQ(made.DefaultProjectName(), "Project-8") << "the counter is saved once the job starts";
    ProjectBuilder opened{{.guid = made.ProjectGuid(), .existing = true}};
    EXPECT_FALSE(opened.Query("SELECT NODE_ID FROM CFG_NODES").rows.empty() &&
                 opened.Query("SELECT USER_ID FROM CFG_USERS").rows.empty());

    TProjectCreateJob cancelled{NewProject("Cancelled" + CreateGUIDIdent().substr(0, 8))};
    {
        TJobController controller{cancelled};
        controller.Start();
        ASSERT_EQ(controller.Page(), WizardPage::Running);
        // Once the bar moves the server's job has made the file, which the cancel has to take away again.
        TTimer limit;
        bool late = false;
        limit.StartOnce(std::chrono::seconds{60}, [&] { late = true; });
        ASSERT_TRUE(RunEventLoop([&] { return controller.Position() > 0 || controller.Ended() || late; }));
        ASSERT_EQ(controller.Page(), WizardPage::Running);
        controller.CancelWithoutQuestion();
        EXPECT_EQ(controller.Page(), WizardPage::Cancelled);
    }
    EXPECT_FALSE(Listed(cancelled.ProjectGuid()));
    EXPECT_FALSE(fs::exists(ToUtf8(cancelled.Inputs.databaseName)));
}

TEST_F(DatabaseJobs, AFileThatIsNoDatabaseUnderTheNewNameIsAskedAboutAndKeptOnNo) {
    const std::string name = "Taken" + CreateGUIDIdent().substr(0, 8);
    TProjectCreateJob probe{NewProject(name)};
    const fs::path projects = ToUtf8(Server().GetAppServer()->GetProjectsDir());
    const fs::path file = projects / (name + ".fdb");
    fs::create_directories(projects);
    std::ofstream{file} << "the operator's notes";

    answer = TModalResult::mrNo;
    TJobController controller{probe};
    controller.Start();
    EXPECT_EQ(controller.Page(), WizardPage::Input);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], HasSubstr("уже существует. Заменить?"_cp));
    EXPECT_EQ(probe.Focus(), NewProjectFocus::DatabaseName);
    std::ifstream kept{file};
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>{kept}, {}), "the operator's notes");
    EXPECT_TRUE(std::ranges::none_of(ServerProjects(),
                                     [&](const std::string& item) { return item.find(name) != std::string::npos; }));
}

// Its database too: the backed-up one is still live, here under a name of its own.
TEST_F(DatabaseJobs, AProjectFromTheBackupOfOneStillThereGetsANewGuidAndTheNextFreeNames) {
    ScratchFolder folder;
    ProjectOptions options = FreshProject();
    options.databaseName = (folder.Path() / "station.fdb").string();
    ProjectBuilder original{options};
    original.AddPoint("level");
    ProjectBuilder taken{{.name = original.Name() + " (2)"}};
    const std::string package = FromUtf8((folder.Path() / "original.zip").string());
    {
        TVelServerModule module;
        module.SetServerName(kServer);
        module.SetProjectGUID(original.Guid());
        TProjectBackupJob backup{{.serverName = kServer,
                                  .projectGuid = original.Guid(),
                                  .projectName = original.Name(),
                                  .backupFile = package},
                                 &module};
        TJobController controller{backup};
        Run(controller);
        ASSERT_EQ(controller.Page(), WizardPage::Done);
    }
    TProjectExtractJob extract{{.serverName = kServer}};
    TJobController controller{extract};
    ASSERT_TRUE(extract.LoadBackupFile(controller, package));
    EXPECT_FALSE(extract.DatabaseFollowsName());
    ASSERT_TRUE(extract.LoadDrivers(controller));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], HasSubstr("ВНИМАНИЕ! Проект из резервной копии уже существует"_cp));
    EXPECT_EQ(extract.Inputs.projectName, original.Name() + " (3)");
    EXPECT_EQ(extract.Inputs.databaseName, FromUtf8((folder.Path() / "station (2).fdb").string()));
    Run(controller);
    ASSERT_EQ(controller.Page(), WizardPage::Done) << ToUtf8(messages.back());
    EXPECT_NE(extract.ProjectGuid(), original.Guid());
    ProjectBuilder restored{{.guid = extract.ProjectGuid(), .existing = true}};
    EXPECT_EQ(restored.Query("SELECT POINT_ID FROM CFG_POINTS WHERE POINT_NAME = 'level'").rows.size(), 1u);

    TJobController refusing{extract};
    EXPECT_FALSE(extract.LoadBackupFile(refusing, "/etc/hostname"));
}

TEST(NewProjectNames, TheNextFreeNameCountsFromTwoAndKeepsWithinTheLimit) {
    EXPECT_EQ(DistinctProjectName("Plant", {"Other"}), "Plant");
    EXPECT_EQ(DistinctProjectName("Plant", {"plant", "Plant (2)"}), "Plant (3)");
    const std::string longest(255, 'x');
    EXPECT_EQ(DistinctProjectName(longest, {longest}), std::string(251, 'x') + " (2)");
}

class ArchiveJobs : public DatabaseJobs {
protected:
    ArchiveTarget Target(const BuiltArchive& built, const std::string& name) const {
        return {.nodeName = "plc",
                .nodeAddress = kServer,
                .archiveName = name,
                .archiveGuid = built.guid,
                .driverName = kEmbeddedDriver,
                .databaseName = built.databaseName};
    }

    ProjectBuilder project{FreshProject()};
    const std::int32_t node = project.AddNode("plc");
};

TEST_F(ArchiveJobs, ANewArchiveIsMadeOnTheNodeAndGetsItsRowInTheProject) {
    TArchiveCreateJob job{{.serverName = kServer,
                           .projectGuid = project.Guid(),
                           .projectName = project.Name(),
                           .nodeName = "plc",
                           .nodeHost = kServer,
                           .nodeId = node,
                           .archiveName = "history",
                           .databaseName = project.Name() + ".history.fdb",
                           .driverName = kEmbeddedDriver}};
    TJobController controller{job};
    Run(controller);
    ASSERT_EQ(controller.Page(), WizardPage::Done) << (messages.empty() ? "" : ToUtf8(messages.back()));
    EXPECT_NE(job.ArchiveId(), 0);
    EXPECT_THAT(
        Lines(project, Format("SELECT NODE_ID, ARCHIVE_NAME FROM CFG_ARCHIVES WHERE ARCHIVE_ID = %d", job.ArchiveId())),
        testing::ElementsAre(Format("%d history", node)));
    EXPECT_TRUE(fs::exists(ToUtf8(job.Inputs.databaseName)));
    std::int32_t high = 0, low = 0;
    ASSERT_FALSE(controller.LogFile().empty());
    EXPECT_FALSE(Server().GetAppServer()->FileExists(controller.LogFile(), high, low)) << "the job's log is gone";

    // The same file once more is refused before anything is made on the node.
    TArchiveCreateJob again{job.Inputs};
    TJobController second{again};
    second.Start();
    EXPECT_EQ(second.Page(), WizardPage::Input);
    EXPECT_THAT(messages.back(), HasSubstr("уже используется архивом"_cp));
    // A start after the refusal goes through the same archive module: the refused one leaves no connection behind.
    TVelServerModule* const module = again.Module();
    ASSERT_NE(module, nullptr);
    second.Start();
    EXPECT_EQ(second.Page(), WizardPage::Input);
    EXPECT_EQ(again.Module(), module);
}

TEST_F(ArchiveJobs, UnattendedTheArchiveOfAProtectedProjectIsFoundAsTheCommandLinesUser) {
    SetUnattendedRun(true);
    ProjectBuilder locked{{.name = "Locked" + project.Name(), .adminPassword = "secret"}};
    const BuiltArchive built = locked.AddArchive(locked.AddNode("plc"), "history");
    const auto fetch = [&](const std::string& password) {
        TArchiveBackupJob job{{.serverName = kServer,
                               .projectGuid = locked.Guid(),
                               .archiveId = built.id,
                               .login = {.password = password}}};
        TJobController controller{job};
        testing::internal::CaptureStderr();
        const bool found = job.FetchArchive(controller);
        const std::string errors = testing::internal::GetCapturedStderr();
        return std::pair{found ? job.Inputs.archiveName : std::string{}, errors};
    };
    const auto [name, quiet] = fetch("secret");
    EXPECT_EQ(name, "history");
    EXPECT_EQ(quiet, "");
    const auto [none, errors] = fetch("wrong");
    EXPECT_EQ(none, "");
    EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
    EXPECT_TRUE(messages.empty()) << "unattended, nothing is shown";
    SetUnattendedRun(false);
}

TEST_F(ArchiveJobs, AnArchiveAtTheNewestVersionNeedsNoUpdateAndItsBackupRestores) {
    const BuiltArchive built = project.AddArchive(node, "history");
    TArchiveUpdateJob update{{.serverName = kServer,
                              .projectGuid = project.Guid(),
                              .projectName = project.Name(),
                              .archive = Target(built, "history")}};
    TJobController updating{update};
    ASSERT_TRUE(update.LoadUpdateList(updating));
    EXPECT_TRUE(update.Versions().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], HasSubstr("Обновление версии этого архива не требуется."_cp));

    ScratchFolder folder;
    const std::string package = FromUtf8((folder.Path() / "history.zip").string());
    {
        TArchiveBackupJob backup{{.serverName = kServer,
                                  .projectGuid = project.Guid(),
                                  .projectName = project.Name(),
                                  .archiveId = built.id,
                                  .nodeName = "plc",
                                  .nodeAddress = kServer,
                                  .archiveName = "history",
                                  .archiveGuid = built.guid,
                                  .driverName = kEmbeddedDriver,
                                  .databaseName = built.databaseName,
                                  .backupFile = package}};
        TJobController controller{backup};
        Run(controller);
        ASSERT_EQ(controller.Page(), WizardPage::Done) << ToUtf8(messages.back());
    }
    messages.clear();
    TArchiveRestoreJob restore{{.serverName = kServer,
                                .projectGuid = project.Guid(),
                                .projectName = project.Name(),
                                .archive = Target(built, "history"),
                                .backupFile = package,
                                .comment = "back to the copy"}};
    std::string about;
    ASSERT_TRUE(restore.CheckBackupFile(about));
    EXPECT_THAT(about, HasSubstr("Архив: history"_cp));
    TJobController controller{restore};
    Run(controller);
    EXPECT_EQ(controller.Page(), WizardPage::Done) << ToUtf8(messages.back());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0], HasSubstr("База данных архива уже существует"_cp));

    TProjectRestoreJob projectOnly{{.backupFile = package}};
    EXPECT_FALSE(projectOnly.CheckBackupFile(about)) << "an archive's package is no project's";
}

// A file of point values as a node's archive writer leaves it.
std::string PointFile(int records) {
    std::vector<PointRecord> points(4);
    for (PointRecord& point : points) point.pointId = 1001;
    TablePointers tables;
    tables.points = points;
    std::string text;
    for (int i = 0; i < records; ++i) {
        const PointRuntime value{.time = DtGetUtcTime(), .value = 10.0 + i};
        const PointArchiveRecord record = FormatArchiveRecord(tables, 1, value, {});
        text.append(record.data(), record.size());
    }
    return text;
}

TEST_F(ArchiveJobs, AnImportLoadsGoodFilesDeletesThemAndSetsRefusedOnesAside) {
    const BuiltArchive built = project.AddArchive(node, "history");
    ScratchFolder medium;
    const fs::path data = medium.Path() / ToUtf8(project.Guid()) / "node.1" / "data" / "archive";
    fs::create_directories(data);
    std::ofstream{data / "00000001.pnt", std::ios::binary} << PointFile(3);
    std::ofstream{data / "00000002.pnt", std::ios::binary} << "damaged\r\nfile";

    TArchiveImportJob job{{.serverName = kServer,
                           .projectGuid = project.Guid(),
                           .projectName = project.Name(),
                           .archive = Target(built, "history"),
                           .dataFolder = FromUtf8((medium.Path() / ToUtf8(project.Guid()) / "node.1").string())}};
    std::string about;
    EXPECT_EQ(job.ScanFolder(about), 2) << "found by the search upwards";
    TJobController controller{job};
    const int level = LogSetLevel(kLogRuntime);  // as the output pane leaves it for the virtual machine
    Run(controller);
    ASSERT_EQ(controller.Page(), WizardPage::Done) << (messages.empty() ? "" : ToUtf8(messages.back()));
    EXPECT_FALSE(fs::exists(data / "00000001.pnt"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator{data}) left.push_back(entry.path().filename().string());
    EXPECT_THAT(left, testing::ElementsAre(testing::EndsWith("_00000002_pnt.err")));
    EXPECT_EQ(fs::path{ToUtf8(job.LogFileName())}.parent_path(), TemporaryFolder()) << "the home's own folder";
    std::ifstream logFile{ToUtf8(job.LogFileName())};
    const std::string log{std::istreambuf_iterator<char>{logFile}, {}};
    EXPECT_THAT(log, HasSubstr(" * Archive import log"));
    EXPECT_THAT(log, HasSubstr("записей 3, пропущено 0"_cp));
    EXPECT_THAT(log, HasSubstr("Загружается файл \"00000001.pnt\", версия 220"_cp)) << "every level is written";
    EXPECT_THAT(log, HasSubstr("Ошибка загрузки файла \"00000002.pnt\" в архив."_cp));

    job.Inputs.dataFolder = FromUtf8(medium.Path().string());
    EXPECT_EQ(job.ScanFolder(about), 0) << "nothing left to load";
    job.Close();
    EXPECT_EQ(LogSetLevel(level), kLogRuntime) << "the run puts the level back";
}

// A file still being written stops the run after an earlier one was refused: the box tells of the file that stopped
// it, not of the refusal.
TEST_F(ArchiveJobs, AFailedImportGivesTheReasonOfItsOwnFailure) {
    const BuiltArchive built = project.AddArchive(node, "history");
    ScratchFolder medium;
    const fs::path data = medium.Path() / ToUtf8(project.Guid()) / "node.1" / "data" / "archive";
    fs::create_directories(data);
    std::ofstream{data / "00000001.pnt", std::ios::binary} << "damaged\r\nfile";
    std::ofstream{data / "00000002.pnt", std::ios::binary} << PointFile(1);
    const Descriptor writer = OpenLockedFile(data / "00000002.pnt", FileAccess::Update);
    ASSERT_TRUE(writer);

    TArchiveImportJob job{{.serverName = kServer,
                           .projectGuid = project.Guid(),
                           .projectName = project.Name(),
                           .archive = Target(built, "history"),
                           .dataFolder = FromUtf8(medium.Path().string())}};
    std::string about;
    ASSERT_EQ(job.ScanFolder(about), 2);
    TJobController controller{job};
    Run(controller);
    ASSERT_EQ(controller.Page(), WizardPage::Failed);
    ASSERT_FALSE(messages.empty());
    EXPECT_THAT(messages.back(), testing::StartsWith("Не удается загрузить данные в архив:\r\rОшибка открытия файла "
                                                     "\"00000002.pnt\". Код ошибки"_cp));
    EXPECT_TRUE(fs::exists(data / "00000002.pnt")) << "it waits for the next run";
    std::ifstream logFile{ToUtf8(job.LogFileName())};
    std::string line, last;
    while (std::getline(logFile, line)) last = line;
    EXPECT_THAT(last, testing::StartsWith("Ошибка открытия файла \"00000002.pnt\""_cp)) << "the stop ends the log";
    job.Close();
}

TEST(ArchiveImportSearch, TheProjectFolderIsFoundUpToTenLevelsDownAndAnyLevelUp) {
    ScratchFolder medium;
    const std::string guid = CreateGUIDText();
    fs::path deep = medium.Path();
    for (int level = 1; level < 9; ++level) deep /= "d" + std::to_string(level);
    const fs::path data = deep / ToUtf8(guid) / "node.3" / "archive";
    fs::create_directories(data);
    std::ofstream{data / "1.evt"} << "x";
    std::ofstream{data / "1.txt"} << "x";
    std::vector<fs::path> folders;
    EXPECT_EQ(FindProjectArchiveData(guid, FromUtf8(medium.Path().string()), &folders), 1);
    EXPECT_THAT(folders, testing::ElementsAre(data));
    EXPECT_EQ(FindProjectArchiveData(guid, FromUtf8(data.string())), 1);
    EXPECT_THROW(FindProjectArchiveData(guid, FromUtf8((medium.Path() / "absent").string())), Exception);

    fs::create_directories(medium.Path() / "d0");
    fs::rename(medium.Path() / "d1", medium.Path() / "d0" / "d1");
    EXPECT_THROW(FindProjectArchiveData(guid, FromUtf8(medium.Path().string())), Exception) << "eleven levels down";
}

}  // namespace
}  // namespace velmora
