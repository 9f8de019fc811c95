// The course of a long operation that a wizard runs as a job on the project server: the start, the server's
// progress messages, a watch on the connection every 2 s, the user's cancel, the log offered after a failure and the
// release of what the job used on the server. The window only gathers inputs and shows the controller's state; the
// command-line backup runs the same controller without one.
// Everything belongs to the main thread: server messages come through the module's callback queue, the watch is a
// TTimer.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "desktop/common/client/server_callback.h"
#include "platform/controls/services/message_box.h"
#include "platform/controls/services/timer.h"
#include "server/interfaces/constants.h"

namespace velmora {

class TVelServerModule;
class TJobController;

enum class WizardPage { Input, Running, Done, Failed, Cancelled };

// The texts that one wizard gives the common course.
struct JobTexts {
    std::string caption;
    std::string failureFormat;  // with one %s for the reason
    std::string cancelQuestion;
    std::string cancelling;
    std::string connectionLost;
    std::string logPrefix;
};

// How the server's per cent of the job and of a file transfer move the wizard's bar.
enum class ProgressRule { ProjectBackup, Restore, Straight, ArchiveBackup, Extract };
// -1 where the rule does not move the bar for that kind of message.
int ScaleProgress(ProgressRule rule, VELDBPROGRESS kind, int percent);

// A failure of a job's start whose message is shown as it stands, not in the wizard's failure format.
class EJobStartFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The wizard's part of the course.
class IServiceJob {
public:
    virtual ~IServiceJob() = default;

    virtual const JobTexts& Texts() const = 0;
    virtual ProgressRule Rule() const = 0;
    // The checks, the connection, the opening and the login before the job. False leaves the wizard on its input
    // page, after the job has said why through the controller's Message.
    virtual bool Prepare(TJobController& wizard) = 0;
    // The module the job runs through, once Prepare has succeeded.
    virtual TVelServerModule* Module() = 0;
    // The start call: gives the job's cancel number and names its log on the server.
    virtual std::int32_t Start(std::string& logFile) = 0;
    // After the server has completed the job, such as the download of a package. False when it has ended the wizard
    // itself, through JobFailed.
    virtual bool Finish(TJobController&) { return true; }
    // On the last page, once; failures are ignored.
    virtual void Release() {}
    // When the wizard goes; failures are ignored.
    virtual void Close() {}

    // The watch, the poll after a question, the cancel and the log of a job that runs on a server; a job that runs
    // here instead answers them itself.
    virtual void CheckAlive();
    virtual std::int32_t InProgress();
    virtual void Cancel(std::int32_t cancelId);
    // Whether the job's outcome still arrives after a cancel: a server's job may end as it was going to, done or
    // failed, before it notices the request. A run that is stopped here has ended when Cancel returns.
    virtual bool OutcomeFollowsCancel() const { return true; }
    virtual bool LogExists(const std::string& logFile);
    // The log as a local file, which the caller opens; throws when it cannot be had.
    virtual std::string FetchLog(const std::string& logFile, const std::string& temporaryFolder,
                                 const std::string& prefix);
};

// What a window shows of the controller. Each hook is optional.
struct WizardView {
    std::function<void(WizardPage)> page;
    std::function<void(int percent)> progress;
    std::function<void(const std::string&)> progressText;
    std::function<void(bool)> cancelEnabled;
    std::function<void()> logOfferChanged;
    std::function<void(int state)> progressState;  // 0 none, 2 normal, 4 error, 8 paused
    std::function<void(int milliseconds)> pause;   // repaints and waits; absent, the closing animation is skipped
    std::function<void()> beep;
};

// Whether the program runs without a user: then messages go to the system log and stderr instead of a box, and the
// first one ends the run with failure.
void SetUnattendedRun(bool unattended);
bool UnattendedRun();
inline constexpr const char* kAutoBackupSource = "Velmora AutoBackup 4.0";
// The system log's entries of an unattended run: success as information; a failure as an error, and as one line on
// stderr so that a scheduler reports only failures.
void ReportUnattendedSuccess(const std::string& text);
void ReportUnattendedFailure(const std::string& text);

class TJobController {
public:
    explicit TJobController(IServiceJob& job);
    TJobController(const TJobController&) = delete;
    TJobController& operator=(const TJobController&) = delete;
    ~TJobController();

    WizardView View;

    WizardPage Page() const { return page_; }
    int Position() const { return position_; }
    const std::string& ProgressText() const { return progressText_; }
    bool CancelEnabled() const { return cancelEnabled_; }
    std::int32_t CancelID() const { return cancelId_; }
    // Unattended, also a message ends the run.
    bool Ended() const { return page_ >= WizardPage::Done || messageEnded_; }
    // mrOk from the done page, mrAbort from the error page, mrCancel otherwise.
    TModalResult Result() const;

    // The log check box of the error page.
    bool LogShown() const { return logShown_; }
    bool LogEnabled() const { return logEnabled_; }
    bool LogChecked() const { return logChecked_; }
    void SetLogChecked(bool checked) { logChecked_ = checked; }
    const std::string& LogFile() const { return logFile_; }

    // The next button on the input page: prepares and starts the job.
    void Start();
    // The close box, Esc and the cancel button; true when the wizard may close.
    bool CloseQuery();
    // A request to stop that needs no question, such as a signal: as the answer Yes.
    void CancelWithoutQuestion();

    // Every message of the wizard goes through here.
    TModalResult Message(TMessageBox box);
    void SetProgress(int percent);
    void SetProgressText(const std::string& text);
    void JobFailed(const std::string& message, bool fetchLog);
    // Fetches the job's log into a temporary file, which the caller opens; empty after a message.
    std::string FetchErrorLog(const std::string& temporaryFolder);
    // A progress message of a job that reports here rather than through its server module.
    void Deliver(const TVelCallbackMessage& message) { OnCallback(message); }

    // Whether the program is being stopped. A transfer asks between its blocks, and gives up.
    std::function<bool()> StopCheck;
    bool StopRequested() const { return StopCheck && StopCheck(); }
    // The job's final step gave up at a stop: the wizard ends as cancelled.
    void FinishStopped();

private:
    struct Outcome {
        enum Kind { None, Completed, Failed } kind = None;
        std::string text;
        bool withLog = false;
    };

    void OnCallback(const TVelCallbackMessage& message);
    void CheckConnection();
    void PollJobState();
    void CancelJob(bool awaitOutcome);
    void AwaitOutcome();
    void JobCompleted();
    void Settle(const Outcome& outcome);
    void FinishProgress();
    void SetPage(WizardPage page);
    void SetProgressState(int state);
    void SetCancelEnabled(bool enabled);

    IServiceJob& job_;
    TVelCallbackLink link_;
    TTimer watch_;
    WizardPage page_ = WizardPage::Input;
    int position_ = 0;
    std::string progressText_;
    std::string logFile_;
    std::int32_t cancelId_ = 0;
    bool cancelEnabled_ = true;
    bool polling_ = false;
    bool paused_ = false;
    bool released_ = false;
    bool messageEnded_ = false;
    bool awaitingOutcome_ = false;  // a cancel has been sent: the job's real outcome is on the way
    TTimer outcomeBound_;
    bool logShown_ = false, logEnabled_ = true, logChecked_ = false;
    Outcome deferred_;  // the last final state that came while the cancel question was open
};

}  // namespace velmora
