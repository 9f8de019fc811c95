// The project backup against the real project server: the package reaches the chosen file and leaves the server.
#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "core/install/folders.h"
#include "desktop/common/client/tests/running_service.h"
#include "desktop/workbench/jobs/command_line_backup.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/jobs/project_restore.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/controls/services/event_loop.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/random.h"
#include "tests/support/child_process.h"
#include "tests/support/project/test_project.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServer = "";  // the local socket of the test's own server

// Every file in the server's temporary folder, whatever run of it made them.
std::set<fs::path> ServerTempFiles() {
    std::set<fs::path> files;
    std::error_code error;
    for (const auto& entry :
         fs::recursive_directory_iterator{VelGetSpecialDir(SpecialDir::Temp) / "projecthub", error}) {
        if (entry.is_regular_file()) files.insert(entry.path());
    }
    return files;
}

std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator{folder}, {}));
}

class ProjectBackupTest : public testing::Test {
protected:
    ProjectBackupTest() {
        module.SetServerName(kServer);
        module.SetProjectGUID(project.Guid());
    }
    ~ProjectBackupTest() override { SetUnattendedRun(false); }

    // Runs the job to its end, as the wizard's window or the command line would.
    void Run(TJobController& controller) {
        controller.Start();
        if (controller.Page() == WizardPage::Input) return;
        TTimer limit;
        bool late = false;
        limit.StartOnce(std::chrono::seconds{120}, [&] { late = true; });
        ASSERT_TRUE(RunEventLoop([&] { return controller.Ended() || late; }));
        ASSERT_FALSE(late);
    }

    // Incompressible, so that the package takes several blocks to download.
    void AddNoise() {
        VarBytes noise(300 << 10);
        FillRandom(noise);
        project.Insert("CFG_MEDIA",
                       {{"MEDIA_NAME", "noise"}, {"MEDIA_TYPE", 1}, {"FILE_EXT", "bin"}, {"FILE_DATA", noise}});
    }

    ScopedHome home;  // the unattended run stores its folder in the user's settings
    ProjectBuilder project{FreshProject()};
    TVelServerModule module;
    ScratchFolder folder;
};

// A second backup into the same file: the earlier one stays whole in its place until the new one is, also when the
// second is stopped in its download.
TEST_F(ProjectBackupTest, ThePackageIsSavedForItsOwnerAndTheEarlierFileStaysUntilItIsWhole) {
    AddNoise();
    const fs::path file = folder.Path() / "plant.zip";
    ASSERT_TRUE(ReplaceFile(file, "the earlier backup"));
    const auto backUp = [&](bool stopInTheDownload) {
        TProjectBackupJob job{{.serverName = kServer,
                               .projectGuid = project.Guid(),
                               .projectName = project.Name(),
                               .backupFile = FromUtf8(file.string()),
                               .comment = "before the change"},
                              &module};
        TJobController controller{job};
        const std::optional<std::string> before = ReadWholeFile(file);
        std::vector<int> positions;
        bool keptWhileDownloading = true;
        controller.View.progress = [&](int percent) {
            positions.push_back(percent);
            if (percent > 80 && percent < 100) keptWhileDownloading &= ReadWholeFile(file) == before;
        };
        controller.StopCheck = [&] { return stopInTheDownload && !positions.empty() && positions.back() > 80; };
        Run(controller);
        EXPECT_TRUE(keptWhileDownloading);
        EXPECT_GT(std::ranges::count_if(positions, [](int percent) { return percent > 80 && percent < 100; }), 0);
        // The server's copy went with the release.
        std::int32_t high = 0, low = 0;
        EXPECT_FALSE(job.ServerFile().empty());
        EXPECT_FALSE(module.GetAppServer()->FileExists(job.ServerFile(), high, low));
        EXPECT_EQ(FilesIn(folder.Path()), stopInTheDownload ? 1U : 2U);
        return controller.Page();
    };

    ASSERT_EQ(backUp(false), WizardPage::Done);
    EXPECT_EQ(ReadWholeFile(folder.Path() / "plant.~zip"), "the earlier backup");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    BackupDescription description;
    EXPECT_EQ(ReadBackupDescription(file, description), 1);
    EXPECT_EQ(description.databaseGuid, project.Guid());

    fs::remove(folder.Path() / "plant.~zip");
    const std::optional<std::string> whole = ReadWholeFile(file);
    EXPECT_EQ(backUp(true), WizardPage::Cancelled);
    EXPECT_EQ(ReadWholeFile(file), whole);
}

// The exit code, the files left and the lines written agree, wherever the run is stopped.
TEST_F(ProjectBackupTest, AStopOfAnUnattendedRunAtEachStageLeavesWhatItsOutcomeTells) {
    AddNoise();
    struct Stage {
        const char* name;
        std::function<bool(int percent, WizardPage page)> stopsAt;
        bool saved;
    };
    const Stage stages[] = {
        {"in the job", [](int percent, WizardPage) { return percent > 0 && percent < 64; }, false},
        {"in the download", [](int percent, WizardPage) { return percent > 80 && percent < 100; }, false},
        {"once saved", [](int, WizardPage page) { return page == WizardPage::Done; }, true},
    };
    SetUnattendedRun(true);
    for (const Stage& stage : stages) {
        const ScratchFolder output;
        const std::set<fs::path> serverFiles = ServerTempFiles();
        bool stopped = false;
        const auto stopAt = [&](int percent, WizardPage page) {
            if (!stopped && stage.stopsAt(percent, page)) stopped = std::raise(SIGTERM) == 0;
        };
        WizardView view{.page = [&](WizardPage page) { stopAt(-1, page); },
                        .progress = [&](int percent) { stopAt(percent, WizardPage::Running); }};
        testing::internal::CaptureStderr();
        const bool saved = ExecuteBackupUnattended(
            {.mode = 'p', .serverName = kServer, .projectGuid = project.Guid(), .outputDir = output.Path().string()},
            {}, view);
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(stopped) << stage.name;
        EXPECT_EQ(saved, stage.saved) << stage.name;
        EXPECT_EQ(FilesIn(output.Path()), stage.saved ? 1U : 0U) << stage.name;
        EXPECT_EQ(errors, stage.saved ? "" : ToUtf8("Резервное копирование отменено пользователем.\n"_cp))
            << stage.name;
        // A job cancelled on the server ends for its client at once, and its files go once the service has ended.
        EXPECT_TRUE(WaitUntil([&] { return std::ranges::includes(serverFiles, ServerTempFiles()); })) << stage.name;
    }
}

// The server has sent a cancel's outcome by the time it answers the call, and that decides the page: the job either
// saw the request or was done first, and never counts as lost.
TEST_F(ProjectBackupTest, YesToTheCancelQuestionEndsOnTheOutcomeThatTheServerSends) {
    const std::string file = FromUtf8((folder.Path() / "cancelled.zip").string());
    TProjectBackupJob job{{.serverName = kServer,
                           .projectGuid = project.Guid(),
                           .projectName = project.Name(),
                           .backupFile = file,
                           .comment = "cancelled"},
                          &module};
    TJobController controller{job};
    std::vector<std::string> shown;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBox& box) {
        shown.push_back(box.text);
        return TModalResult::mrYes;
    });
    bool asked = false;
    controller.View.progress = [&](int) {
        if (std::exchange(asked, true)) return;
        EXPECT_FALSE(controller.CloseQuery());  // Yes, while the server's job runs
    };
    Run(controller);
    SetMessageBoxHandler(previous);
    ASSERT_TRUE(asked);
    ASSERT_THAT(controller.Page(), testing::AnyOf(WizardPage::Cancelled, WizardPage::Done)) << shown.back();
    EXPECT_EQ(std::filesystem::exists(ToUtf8(file)), controller.Page() == WizardPage::Done);
    EXPECT_EQ(shown.size(), 1U);  // the question only
    std::int32_t high = 0, low = 0;
    if (!job.ServerFile().empty()) {
        EXPECT_FALSE(module.GetAppServer()->FileExists(job.ServerFile(), high, low));
    }
}

TEST_F(ProjectBackupTest, UnattendedTheNameComesFromTheServerAndAWrongPasswordIsOneLine) {
    SetUnattendedRun(true);
    ProjectBuilder locked{{.name = "Locked" + project.Name(), .adminPassword = "secret"}};
    TVelServerModule lockedModule;
    lockedModule.SetServerName(kServer);
    lockedModule.SetProjectGUID(locked.Guid());
    const auto attempt = [&](const UnattendedLogin& login) {
        TProjectBackupJob job{{.serverName = kServer,
                               .projectGuid = locked.Guid(),
                               .login = login,
                               .outputDir = FromUtf8((folder.Path() / "backups").string())},
                              &lockedModule};
        TJobController controller{job};
        EXPECT_TRUE(job.FetchProjectName(controller));
        EXPECT_EQ(job.Inputs.projectName, locked.Name());
        job.Inputs.backupFile = job.DefaultFileName();
        EXPECT_THAT(job.Inputs.backupFile, testing::EndsWith("_autobk.zip"));
        Run(controller);
        return std::pair{controller.Result(), job.Inputs.backupFile};
    };
    testing::internal::CaptureStderr();
    const auto [refused, refusedFile] = attempt({.password = "wrong"});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, TModalResult::mrCancel);
    EXPECT_EQ(std::ranges::count(errors, '\n'), 1) << errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "backups"));  // nothing is made for a refused user

    testing::internal::CaptureStderr();
    const auto [done, doneFile] = attempt({.password = "secret"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(done, TModalResult::mrOk);
    EXPECT_TRUE(std::filesystem::exists(ToUtf8(doneFile)));
}

// The file's name before anything reaches the server: a bare name lands in the current folder, an existing file is
// asked about only when the name was typed, and a name that no file may have is refused with the characters to avoid.
TEST(BackupFileName, ABareNameLandsInTheCurrentFolderAndATypedNameOfAFileThereIsAskedAbout) {
    const ScratchFolder folder;
    const fs::path before = fs::current_path();
    fs::current_path(folder.Path());
    std::ofstream{folder.Path() / "x.zip"} << "older";
    std::vector<std::string> asked;
    TModalResult answer = TModalResult::mrNo;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBox& box) {
        asked.push_back(box.text);
        return answer;
    });
    TProjectBackupJob job{{}};
    TJobController wizard{job};
    std::string name;

    EXPECT_TRUE(CheckBackupFile(wizard, " x.zip ", false, name));  // chosen in the dialog, which has asked
    EXPECT_EQ(name, FromUtf8((folder.Path() / "x.zip").string()));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(CheckBackupFile(wizard, "x.zip", true, name));  // typed: asked, and No keeps the file
    answer = TModalResult::mrYes;
    EXPECT_TRUE(CheckBackupFile(wizard, "x.zip", true, name));
    EXPECT_EQ(asked.size(), 2u);
    for (const char* const bad : {"", "   ", "a:b.zip", "a*b.zip", "a\"b.zip"}) {
        asked.clear();
        EXPECT_FALSE(CheckBackupFile(wizard, bad, false, name)) << bad;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_THAT(asked[0], testing::EndsWith("\\ / [ ] : | < > + = ; , ? * \""));
    }
    SetMessageBoxHandler(previous);
    fs::current_path(before);
}

TEST_F(ProjectBackupTest, ARestoreBringsBackTheBackedUpStateAndAnotherProjectsBackupIsAskedAbout) {
    const std::string file = FromUtf8((folder.Path() / "plant.zip").string());
    {
        TProjectBackupJob backup{
            {.serverName = kServer, .projectGuid = project.Guid(), .projectName = project.Name(), .backupFile = file},
            &module};
        TJobController controller{backup};
        Run(controller);
        ASSERT_EQ(controller.Page(), WizardPage::Done);
    }
    project.AddPoint("added_after_backup");
    const auto points = [&] { return project.Query("SELECT POINT_ID FROM CFG_POINTS").rows.size(); };
    const std::size_t withAdded = points();

    std::vector<std::string> questions;
    TModalResult answer = TModalResult::mrNo;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBox& box) {
        questions.push_back(box.text);
        return answer;
    });
    ProjectBuilder other{FreshProject()};
    TVelServerModule otherModule;
    otherModule.SetServerName(kServer);
    otherModule.SetProjectGUID(other.Guid());
    TProjectRestoreJob foreign{{.serverName = kServer,
                                .projectGuid = other.Guid(),
                                .projectName = other.Name(),
                                .backupFile = file,
                                .comment = "wrong one"},
                               &otherModule};
    std::string about;
    ASSERT_TRUE(foreign.CheckBackupFile(about));
    TJobController refused{foreign};
    refused.Start();
    EXPECT_EQ(refused.Page(), WizardPage::Input);
    EXPECT_TRUE(foreign.FileRefused()) << "the user is sent back to the file";
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_THAT(questions[0], testing::HasSubstr(project.Name()));

    // A cancel of the save question of the changed pages stops the restore before its own question.
    questions.clear();
    int pageQueries = 0;
    TProjectRestoreJob kept{{.serverName = kServer,
                             .projectGuid = project.Guid(),
                             .projectName = project.Name(),
                             .backupFile = file,
                             .closeQuery =
                                 [&] {
                                     ++pageQueries;
                                     return false;
                                 }},
                            &module};
    ASSERT_TRUE(kept.CheckBackupFile(about));
    TJobController stopped{kept};
    stopped.Start();
    EXPECT_EQ(stopped.Page(), WizardPage::Input);
    EXPECT_EQ(pageQueries, 1);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(kept.FileRefused()) << "nothing was wrong with the file";

    answer = TModalResult::mrYes;
    project.LetGo();  // a project in use by others is not replaced
    TProjectRestoreJob restore{{.serverName = kServer,
                                .projectGuid = project.Guid(),
                                .projectName = project.Name(),
                                .backupFile = file,
                                .comment = "undo the point"},
                               &module};
    ASSERT_TRUE(restore.CheckBackupFile(about));
    TJobController controller{restore};
    Run(controller);
    SetMessageBoxHandler(previous);
    EXPECT_EQ(controller.Page(), WizardPage::Done);
    EXPECT_EQ(questions.size(), 1u) << ToUtf8(questions.back());  // the overwrite question only
    ProjectBuilder reopened{{.guid = project.Guid(), .existing = true}};
    EXPECT_EQ(reopened.Query("SELECT POINT_ID FROM CFG_POINTS").rows.size(), withAdded - 1);

    TProjectRestoreJob notABackup{{.backupFile = "/etc/hostname"}};
    EXPECT_FALSE(notABackup.CheckBackupFile(about));
}

// A loaded machine can keep a live server from answering for a while. The watch of a running job waits for it past the
// short bound of a state check, so that the job is not shown as failed while it runs on.
TEST(JobWatch, AServerThatAnswersLateIsWaitedForAsLongAsAnyCall) {
    const RunningService service;
    TVelServerModule module;
    module.SetServerName("127.0.0.1");
    module.GetAppServer();
    TProjectBackupJob job{{.serverName = "127.0.0.1"}, &module};
    HeldProcess held{service.Id()};
    ASSERT_TRUE(held);
    std::future<void> watch = std::async(std::launch::async, [&] { job.CheckAlive(); });
    EXPECT_EQ(watch.wait_for(RemoteOptions{}.probeTimeout + std::chrono::seconds{1}), std::future_status::timeout);
    ASSERT_TRUE(held.Continue());
    ASSERT_EQ(watch.wait_for(kPatience), std::future_status::ready);
    EXPECT_NO_THROW(watch.get());
    EXPECT_TRUE(module.IsConnected());
}

}  // namespace
}  // namespace velmora
