// The common course of a job without a server: messages that come while the user is asked whether to cancel, the
// progress rules, and the unattended routing of messages.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "desktop/workbench/jobs/job_controller.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

class ScriptedJob : public IServiceJob {
public:
    const JobTexts& Texts() const override { return texts; }
    ProgressRule Rule() const override { return ProgressRule::ProjectBackup; }
    bool Prepare(TJobController&) override { return true; }
    TVelServerModule* Module() override { return &module; }
    std::int32_t Start(std::string& logFile) override {
        logFile.clear();
        return 17;
    }
    bool Finish(TJobController&) override {
        ++finished;
        return true;
    }
    void Release() override { ++released; }
    void Cancel(std::int32_t) override { ++cancels; }
    void CheckAlive() override {}  // the server answers the watch

    JobTexts texts{.caption = "Job",
                   .failureFormat = "Failed: %s.",
                   .cancelQuestion = "Cancel?",
                   .cancelling = "Cancelling",
                   .connectionLost = "Lost",
                   .logPrefix = "tst"};
    TVelServerModule module;  // never connected: a call to the server fails
    int finished = 0;
    int released = 0;
    int cancels = 0;
};

class JobControllerTest : public testing::Test {
protected:
    JobControllerTest() {
        job.module.SetServerName("127.0.0.1");
        previous = SetMessageBoxHandler([this](const TMessageBox& box) {
            shown.push_back(box.text);
            if (duringQuestion) duringQuestion();
            return answer;
        });
        controller.Start();
    }
    ~JobControllerTest() override {
        SetMessageBoxHandler(previous);
        SetUnattendedRun(false);
    }

    void Send(VELDBPROGRESS kind, int percent, const std::string& text = {}) {
        job.module.Callback().DispatchCallback(
            {.msg = CM_PROGRESS_STATE, .wParam = kind, .lParam = percent, .sParam = text});
    }

    ScriptedJob job;
    TJobController controller{job};
    TMessageBoxHandler previous;
    std::vector<std::string> shown;
    std::function<void()> duringQuestion;
    TModalResult answer = TModalResult::mrNo;
};

TEST_F(JobControllerTest, ProgressIsScaledAndTheCompletionEndsOnTheDonePageOnce) {
    ASSERT_EQ(controller.Page(), WizardPage::Running);
    Send(DB_PROGRESS_STILL_ACTIVE, 50, "Copying");
    EXPECT_EQ(controller.Position(), 40);
    EXPECT_EQ(controller.ProgressText(), "Copying");
    Send(DB_PROGRESS_STILL_ACTIVE, 60);
    EXPECT_EQ(controller.ProgressText(), "Copying");  // an empty step text keeps the last one
    Send(DB_PROGRESS_COMPLETE, 100);
    Send(DB_PROGRESS_COMPLETE, 100);
    EXPECT_EQ(controller.Page(), WizardPage::Done);
    EXPECT_EQ(controller.Position(), 100);
    EXPECT_EQ(controller.Result(), TModalResult::mrOk);
    EXPECT_EQ(job.finished, 1);
    EXPECT_EQ(job.released, 1);
}

TEST_F(JobControllerTest, ACompletionDuringTheCancelQuestionIsShownWhateverTheAnswer) {
    for (const TModalResult reply : {TModalResult::mrYes, TModalResult::mrNo}) {
        ScriptedJob other;
        TJobController run{other};
        run.Start();
        answer = reply;
        duringQuestion = [&] {
            other.module.Callback().DispatchCallback({.msg = CM_PROGRESS_STATE, .wParam = DB_PROGRESS_COMPLETE});
        };
        EXPECT_FALSE(run.CloseQuery());
        EXPECT_EQ(run.Page(), WizardPage::Done) << static_cast<int>(reply);
        EXPECT_EQ(other.finished, 1);
    }
}

TEST_F(JobControllerTest, AFailureDuringTheQuestionIsShownWithItsOwnTextAfterNo) {
    duringQuestion = [&] {
        duringQuestion = nullptr;
        Send(DB_PROGRESS_EXCEPTION, 0, "disk full");
    };
    EXPECT_FALSE(controller.CloseQuery());
    EXPECT_EQ(controller.Page(), WizardPage::Failed);
    EXPECT_THAT(shown, testing::ElementsAre("Cancel?", "Failed: disk full."));
    EXPECT_EQ(controller.Result(), TModalResult::mrAbort);
}

TEST_F(JobControllerTest, AJobThatCannotBeCancelledOnlyBeepsUntilItCanAgain) {
    int beeps = 0;
    controller.View.beep = [&] { ++beeps; };
    Send(DB_PROGRESS_CANT_CANCEL, 10);
    EXPECT_FALSE(controller.CancelEnabled());
    EXPECT_FALSE(controller.CloseQuery());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(shown.empty());
    Send(DB_PROGRESS_STILL_ACTIVE, 20);
    answer = TModalResult::mrYes;
    EXPECT_FALSE(controller.CloseQuery());
    EXPECT_EQ(job.cancels, 1);
    EXPECT_EQ(controller.ProgressText(), "Cancelling");
}

// The server answers a cancel once the job has ended, whether the request stopped it, it ended as it was going to
// first, or it had ended before: the page is what the job's outcome says, or the connection counts as lost when the
// outcome never comes.
TEST_F(JobControllerTest, YesShowsTheJobsRealOutcome) {
    struct Case {
        std::optional<VELDBPROGRESS> outcome;  // none: it never arrives
        WizardPage page;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {DB_PROGRESS_CANCELED, WizardPage::Cancelled, {"Cancel?"}},
        {DB_PROGRESS_COMPLETE, WizardPage::Done, {"Cancel?"}},
        {DB_PROGRESS_EXCEPTION, WizardPage::Failed, {"Cancel?", "Failed: disk full."}},
        {std::nullopt, WizardPage::Failed, {"Cancel?", "Lost"}},
    };
    Send(DB_PROGRESS_COMPLETE, 100);  // the fixture's own run is over, with its watch
    auto now = timers::Now();
    timers::SetClock([&] { return now; });
    answer = TModalResult::mrYes;
    for (const Case& c : cases) {
        shown.clear();
        ScriptedJob other;
        TJobController run{other};
        run.Start();
        EXPECT_FALSE(run.CloseQuery());
        EXPECT_EQ(run.Page(), WizardPage::Running);
        EXPECT_FALSE(run.CloseQuery());  // the cancel is under way: no second question
        EXPECT_EQ(other.cancels, 1);
        if (c.outcome) {
            other.module.Callback().DispatchCallback(
                {.msg = CM_PROGRESS_STATE, .wParam = *c.outcome, .sParam = "disk full"});
        } else {
            now += std::chrono::seconds{14};
            timers::RunDue();
            EXPECT_EQ(run.Page(), WizardPage::Running);
            now += std::chrono::seconds{2};
            timers::RunDue();
        }
        EXPECT_EQ(run.Page(), c.page) << static_cast<int>(c.page);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(other.finished, c.page == WizardPage::Done ? 1 : 0);
        EXPECT_EQ(other.released, 1);
    }
    timers::SetClock(nullptr);
}

// A signal stops the program: the job is cancelled, also one whose cancel is under way, and nothing is waited for.
TEST_F(JobControllerTest, AStopRequestCancelsAtOnce) {
    controller.CancelWithoutQuestion();
    EXPECT_EQ(controller.Page(), WizardPage::Cancelled);
    EXPECT_EQ(job.cancels, 1);
    EXPECT_EQ(job.released, 1);

    ScriptedJob other;
    TJobController run{other};
    run.Start();
    answer = TModalResult::mrYes;
    EXPECT_FALSE(run.CloseQuery());
    ASSERT_EQ(run.Page(), WizardPage::Running);
    run.CancelWithoutQuestion();
    EXPECT_EQ(run.Page(), WizardPage::Cancelled);
    EXPECT_EQ(other.cancels, 1);
    EXPECT_EQ(run.Result(), TModalResult::mrCancel);
}

TEST_F(JobControllerTest, TheClosingConnectionEndsARunningJobButNotTheModulesOwnDisconnect) {
    job.module.Callback().DispatchCallback({.msg = kModuleDisconnectedCode, .wParam = 1});
    EXPECT_EQ(controller.Page(), WizardPage::Running);
    job.module.Callback().DispatchCallback({.msg = kModuleDisconnectedCode, .wParam = 0});
    EXPECT_EQ(controller.Page(), WizardPage::Failed);
    EXPECT_THAT(shown, testing::ElementsAre("Lost"));
}

TEST_F(JobControllerTest, UnattendedEveryMessageGoesToStderrAndEndsTheRunWithFailure) {
    SetUnattendedRun(true);
    testing::internal::CaptureStderr();
    Send(DB_PROGRESS_EXCEPTION, 0, "line one\r\rline two");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed: line one line two.\n");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(controller.Ended());
    EXPECT_EQ(controller.Result(), TModalResult::mrCancel);
}

// A job whose server keeps its log, in the code page of the program's texts.
class LoggedJob : public ScriptedJob {
public:
    std::int32_t Start(std::string& logFile) override {
        logFile = "job.log";
        return 17;
    }
    bool LogExists(const std::string& logFile) override { return logFile == "job.log"; }
    std::string FetchLog(const std::string&, const std::string& folder, const std::string& prefix) override {
        if (!reachable) throw std::runtime_error{"gone"};
        const std::filesystem::path local = std::filesystem::path{folder} / (prefix + ".tmp");
        std::ofstream{local, std::ios::binary} << "Журнал: ошибка"_cp;
        return local.string();
    }
    bool reachable = true;
};

TEST(JobLog, AFailureOffersTheLogWhoseCopyTheDesktopsEditorReads) {
    const ScratchFolder folder;
    std::vector<std::string> shown;
    const TMessageBoxHandler previous = SetMessageBoxHandler([&shown](const TMessageBox& box) {
        shown.push_back(box.text);
        return TModalResult::mrOk;
    });
    LoggedJob job;
    job.module.SetServerName("127.0.0.1");
    TJobController controller{job};
    controller.Start();
    job.module.Callback().DispatchCallback({.msg = CM_PROGRESS_STATE, .wParam = DB_PROGRESS_EXCEPTION, .sParam = "x"});
    ASSERT_EQ(controller.Page(), WizardPage::Failed);
    EXPECT_TRUE(controller.LogShown() && controller.LogEnabled() && controller.LogChecked());

    const std::string local = controller.FetchErrorLog(folder.Path().string());
    EXPECT_EQ(ReadWholeFile(local), reinterpret_cast<const char*>(u8"Журнал: ошибка"));
    job.reachable = false;
    EXPECT_EQ(controller.FetchErrorLog(folder.Path().string()), "");
    EXPECT_EQ(shown.back(), "Не удается открыть файл журнала:\r\rgone."_cp);
    SetMessageBoxHandler(previous);
}

TEST(ProgressRules, EachWizardMovesTheBarByItsOwnRule) {
    struct Case {
        ProgressRule rule;
        VELDBPROGRESS kind;
        int percent, position;
    };
    const Case cases[] = {
        {ProgressRule::ProjectBackup, DB_PROGRESS_STILL_ACTIVE, 55, 44},
        {ProgressRule::ProjectBackup, DB_PROGRESS_DOWNLOAD, 55, 91},
        {ProgressRule::ProjectBackup, DB_PROGRESS_UPLOAD, 55, -1},
        {ProgressRule::ArchiveBackup, DB_PROGRESS_CANT_CANCEL, 99, 19},
        {ProgressRule::ArchiveBackup, DB_PROGRESS_DOWNLOAD, 1, 80},
        {ProgressRule::Restore, DB_PROGRESS_STILL_ACTIVE, 33, 46},
        {ProgressRule::Restore, DB_PROGRESS_UPLOAD, 99, 19},
        {ProgressRule::Straight, DB_PROGRESS_STILL_ACTIVE, 37, 37},
        {ProgressRule::Straight, DB_PROGRESS_DOWNLOAD, 37, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleProgress(c.rule, c.kind, c.percent), c.position) << static_cast<int>(c.rule) << " " << c.kind;
    }
}

}  // namespace
}  // namespace velmora
