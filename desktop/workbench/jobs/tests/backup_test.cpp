// The project backup against the real project server: the package reaches the chosen file and leaves the server.
#include <gmock/gmock.h>

#include <filesystem>

#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/jobs/project_restore.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/controls/services/event_loop.h"
#include "platform/os/cp1251.h"
#include "tests/support/project/test_project.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr const char* kServer = "";  // the local socket of the test's own server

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

    ScopedHome home;  // the unattended run stores its folder in the user's settings
    ProjectBuilder project{FreshProject()};
    TVelServerModule module;
    ScratchFolder folder;
};

TEST_F(ProjectBackupTest, ThePackageIsSavedAndAnOlderFileKeptAsItsBackup) {
    const std::string file = FromUtf8((folder.Path() / "plant.zip").string());
    std::filesystem::copy_file("/etc/hostname", folder.Path() / "plant.zip");
    TProjectBackupJob job{{.serverName = kServer,
                           .projectGuid = project.Guid(),
                           .projectName = project.Name(),
                           .backupFile = file,
                           .comment = "before the change"},
                          &module};
    TJobController controller{job};
    std::vector<int> positions;
    controller.View.progress = [&](int percent) { positions.push_back(percent); };
    Run(controller);
    ASSERT_EQ(controller.Page(), WizardPage::Done);
    EXPECT_EQ(controller.Result(), TModalResult::mrOk);
    EXPECT_TRUE(std::ranges::is_sorted(positions));
    EXPECT_EQ(positions.back(), 100);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "plant.~zip"));

    BackupDescription description;
    EXPECT_EQ(ReadBackupDescription(folder.Path() / "plant.zip", description), 1);
    EXPECT_EQ(description.databaseGuid, project.Guid());
    // The server's copy went with the release.
    std::int32_t high = 0, low = 0;
    ASSERT_FALSE(job.ServerFile().empty());
    EXPECT_FALSE(module.GetAppServer()->FileExists(job.ServerFile(), high, low));
}

// The server answers a cancel once its job has ended and has sent the outcome, which decides the page: the job
// either saw the request or was done first, and never counts as lost.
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
                               .outputDir = FromUtf8(folder.Path().string())},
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
    EXPECT_FALSE(std::filesystem::exists(ToUtf8(refusedFile)));

    testing::internal::CaptureStderr();
    const auto [done, doneFile] = attempt({.password = "secret"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(done, TModalResult::mrOk);
    EXPECT_TRUE(std::filesystem::exists(ToUtf8(doneFile)));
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
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_THAT(questions[0], testing::HasSubstr(project.Name()));

    questions.clear();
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

}  // namespace
}  // namespace velmora
