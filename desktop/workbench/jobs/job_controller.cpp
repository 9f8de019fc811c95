#include "desktop/workbench/jobs/job_controller.h"

#include <cmath>
#include <cstdio>

#include "desktop/workbench/server/server_module.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

constexpr auto kWatchPeriod = std::chrono::milliseconds{2000};
// The server answers a cancel only once it has sent the job's outcome, so the outcome is due at once; past this it has
// been lost with the connection.
constexpr auto kOutcomeBound = std::chrono::seconds{15};
constexpr int kStateNone = 0, kStateNormal = 2, kStateError = 4, kStatePaused = 8;

bool unattendedRun = false;

// One line for stderr and the system log: each run of line breaks becomes one space.
std::string OneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        const bool lineBreak = c == '\r' || c == '\n';
        if (!lineBreak) {
            line += c;
        } else if (!line.empty() && line.back() != ' ') {
            line += ' ';
        }
    }
    return line;
}

// The server writes its logs in the code page of the program's texts; the desktop's text editor reads UTF-8.
void ReencodeForReading(const std::filesystem::path& file) {
    const std::optional<std::string> text = ReadWholeFile(file);
    FileReplacement readable{file};
    if (!text || !readable || !WriteToFile(readable.Fd(), ToUtf8(*text)) || !readable.Commit()) {
        throw Exception{GetLastErrorText()};
    }
}

bool HasButton(const TMessageBox& box, TModalResult button) {
    return std::ranges::find(box.buttons, button) != box.buttons.end();
}

}  // namespace

int ScaleProgress(ProgressRule rule, VELDBPROGRESS kind, int percent) {
    const bool job = kind == DB_PROGRESS_STILL_ACTIVE || kind == DB_PROGRESS_CANT_CANCEL;
    switch (rule) {
        case ProgressRule::ProjectBackup:
            if (job) return percent * 80 / 100;
            if (kind == DB_PROGRESS_DOWNLOAD) return 80 + percent * 20 / 100;
            break;
        case ProgressRule::ArchiveBackup:
            if (job) return percent * 20 / 100;
            if (kind == DB_PROGRESS_DOWNLOAD) return 80 + percent * 20 / 100;
            break;
        case ProgressRule::Restore:
            if (job) return 20 + percent * 80 / 100;
            if (kind == DB_PROGRESS_UPLOAD) return percent * 20 / 100;
            break;
        case ProgressRule::Straight:
            if (job) return percent;
            break;
        case ProgressRule::Extract:
            if (job) return 30 + percent * 70 / 100;
            if (kind == DB_PROGRESS_UPLOAD) return percent * 30 / 100;
            break;
    }
    return -1;
}

void SetUnattendedRun(bool unattended) {
    unattendedRun = unattended;
}
bool UnattendedRun() {
    return unattendedRun;
}

// A journal shows an entry that holds a carriage return as binary data, so each entry is one line, as on stderr.
void ReportUnattendedSuccess(const std::string& text) {
    WriteEventLog(SystemLogSeverity::Information, 1, kAutoBackupSource, OneLine(text));
}

void ReportUnattendedFailure(const std::string& text) {
    const std::string line = OneLine(text);
    WriteEventLog(SystemLogSeverity::Error, 1, kAutoBackupSource, line);
    std::fprintf(stderr, "%s\n", ToUtf8(line).c_str());
    std::fflush(stderr);
}

// A server that answers late, as a loaded one may, still runs the job: the watch waits as long as for any call, since
// a job shown as failed is no longer followed, nor is its result fetched. A lost connection still ends it at once.
void IServiceJob::CheckAlive() {
    if (TVelServerModule* const module = Module()) module->GetAppServer()->AwaitState();
}

std::int32_t IServiceJob::InProgress() {
    TVelServerModule* const module = Module();
    return module != nullptr ? module->GetDatabase()->InProgress() : DB_PROGRESS_STILL_ACTIVE;
}

void IServiceJob::Cancel(std::int32_t cancelId) {
    if (TVelServerModule* const module = Module()) module->GetDatabase()->Cancel(cancelId);
}

bool IServiceJob::LogExists(const std::string& logFile) {
    TVelServerModule* const module = Module();
    std::int32_t high = 0, low = 0;
    return module != nullptr && !logFile.empty() && module->GetAppServer()->FileExists(logFile, high, low);
}

std::string IServiceJob::FetchLog(const std::string& logFile, const std::string& temporaryFolder,
                                  const std::string& prefix) {
    TVelServerModule* const module = Module();
    if (module == nullptr) throw Exception{"Нет соединения с сервером проектов"_cp};
    const std::filesystem::path local = CreateTempFileName(temporaryFolder, prefix);
    if (local.empty()) throw Exception{GetLastErrorText()};
    module->DownloadFile(logFile, local);
    return local.string();
}

TJobController::TJobController(IServiceJob& job) : job_{job} {
    link_.OnCallback = [this](TVelServerCallback&, const TVelCallbackMessage& message) { OnCallback(message); };
}

TJobController::~TJobController() {
    watch_.Stop();
    outcomeBound_.Stop();
    link_.Detach();
    try {
        job_.Close();
    } catch (...) {  // a failing clean-up never changes the outcome
    }
}

TModalResult TJobController::Result() const {
    if (page_ == WizardPage::Done && !messageEnded_) return TModalResult::mrOk;
    if (page_ == WizardPage::Failed && !UnattendedRun()) return TModalResult::mrAbort;
    return TModalResult::mrCancel;
}

TModalResult TJobController::Message(TMessageBox box) {
    if (box.caption.empty()) box.caption = job_.Texts().caption;
    if (!UnattendedRun() || HasButton(box, TModalResult::mrYes)) return ShowMessageBox(std::move(box));
    // Nobody is there to read it: it goes to the system log, and to stderr so that a scheduler reports it, and the
    // run has failed, whatever the message said.
    ReportUnattendedFailure(box.text);
    messageEnded_ = true;
    return TModalResult::mrOk;
}

void TJobController::Start() {
    if (page_ != WizardPage::Input || !job_.Prepare(*this)) return;
    if (messageEnded_ || page_ != WizardPage::Input) return;
    if (TVelServerModule* const module = job_.Module()) module->Callback().AddLink(link_);
    SetPage(WizardPage::Running);
    try {
        logFile_.clear();
        cancelId_ = job_.Start(logFile_);
        watch_.Start(kWatchPeriod, [this] {
            if (polling_) return;
            polling_ = true;
            try {
                CheckConnection();
            } catch (...) {
            }
            polling_ = false;
        });
    } catch (const EJobStartFailure& error) {
        JobFailed(error.what(), false);
    } catch (const std::exception& error) {
        JobFailed(Format(job_.Texts().failureFormat, std::string{error.what()}), false);
    }
}

void TJobController::OnCallback(const TVelCallbackMessage& message) {
    if (page_ != WizardPage::Running) return;
    if (message.msg == kModuleDisconnectedCode) {
        if (message.wParam != 0 || cancelId_ == 0) return;
        const Outcome lost{Outcome::Failed, job_.Texts().connectionLost, false};
        if (paused_) {
            deferred_ = lost;
        } else {
            Settle(lost);
        }
        return;
    }
    if (message.msg != CM_PROGRESS_STATE) return;
    const auto kind = static_cast<VELDBPROGRESS>(message.wParam);
    SetCancelEnabled(kind != DB_PROGRESS_CANT_CANCEL);
    if (paused_) {
        // Only the last final state counts; the answer to the question then decides what is shown.
        if (kind == DB_PROGRESS_EXCEPTION) {
            deferred_ = {Outcome::Failed, Format(job_.Texts().failureFormat, message.sParam), true};
        } else if (kind == DB_PROGRESS_COMPLETE) {
            deferred_ = {Outcome::Completed};
        }
        return;
    }
    switch (kind) {
        case DB_PROGRESS_STILL_ACTIVE:
        case DB_PROGRESS_CANT_CANCEL:
            if (!message.sParam.empty()) SetProgressText(message.sParam);
            [[fallthrough]];
        case DB_PROGRESS_UPLOAD:
        case DB_PROGRESS_DOWNLOAD:
            if (const int percent = ScaleProgress(job_.Rule(), kind, message.lParam); percent >= 0) {
                SetProgress(percent);
            }
            break;
        case DB_PROGRESS_EXCEPTION: JobFailed(Format(job_.Texts().failureFormat, message.sParam), true); break;
        case DB_PROGRESS_COMPLETE: JobCompleted(); break;
        case DB_PROGRESS_CANCELED:
            if (awaitingOutcome_) {
                cancelId_ = 0;
                SetPage(WizardPage::Cancelled);
            }
            break;
        default: break;
    }
}

void TJobController::CheckConnection() {
    if (page_ != WizardPage::Running || cancelId_ == 0 || paused_) return;
    try {
        job_.CheckAlive();
    } catch (const std::exception& error) {
        JobFailed(Format(job_.Texts().failureFormat, std::string{error.what()}), false);
    }
}

void TJobController::PollJobState() {
    if (page_ != WizardPage::Running || cancelId_ == 0 || paused_ || polling_) return;
    polling_ = true;
    try {
        switch (job_.InProgress()) {
            case 0:
            case DB_PROGRESS_COMPLETE:
                polling_ = false;
                JobCompleted();
                break;
            case DB_PROGRESS_EXCEPTION:
                polling_ = false;
                JobFailed("Неизвестная ошибка."_cp, true);
                break;
            case DB_PROGRESS_CANCELED:
                cancelId_ = 0;
                watch_.Stop();
                SetPage(WizardPage::Cancelled);
                break;
            default: break;
        }
    } catch (const std::exception& error) {
        polling_ = false;
        JobFailed(Format(job_.Texts().failureFormat, std::string{error.what()}), false);
    }
    polling_ = false;
}

bool TJobController::CloseQuery() {
    if (page_ != WizardPage::Running) return true;
    if (!cancelEnabled_ || awaitingOutcome_) {
        if (View.beep) View.beep();
        return false;
    }
    deferred_ = {};
    SetProgressState(kStatePaused);
    const TModalResult answer = Message({.text = job_.Texts().cancelQuestion,
                                         .icon = TMessageIcon::Warning,
                                         .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
    SetProgressState(kStateNormal);
    const Outcome outcome = std::exchange(deferred_, {});
    if (page_ != WizardPage::Running) return false;
    if (outcome.kind != Outcome::None) {
        // The job ended while the user was asked: what it really did is shown, whatever the answer.
        Settle(outcome);
    } else if (answer == TModalResult::mrYes) {
        CancelJob(true);
    } else {
        PollJobState();
    }
    return false;
}

void TJobController::CancelWithoutQuestion() {
    if (page_ != WizardPage::Running || paused_) return;  // the open question is answered first
    // The program is going: a cancel under way is not waited for, and one that ended the job counts as done.
    if (awaitingOutcome_) {
        cancelId_ = 0;
        SetPage(WizardPage::Cancelled);
        return;
    }
    CancelJob(false);
}

void TJobController::CancelJob(bool awaitOutcome) {
    SetProgressText(job_.Texts().cancelling);
    bool answered = false;
    if (cancelId_ != 0) {
        try {
            job_.Cancel(cancelId_);
            answered = true;
        } catch (...) {  // the job ends with the connection as well
        }
    }
    if (answered && awaitOutcome && job_.OutcomeFollowsCancel()) {
        // The job may have ended as it was going to before it saw the request, or had ended already: a restore that
        // has replaced the database is not shown as cancelled. Its outcome decides the page.
        AwaitOutcome();
        return;
    }
    watch_.Stop();
    cancelId_ = 0;
    SetPage(WizardPage::Cancelled);
}

void TJobController::AwaitOutcome() {
    awaitingOutcome_ = true;
    outcomeBound_.StartOnce(kOutcomeBound, [this] {
        if (page_ == WizardPage::Running) JobFailed(job_.Texts().connectionLost, false);
    });
}

void TJobController::Settle(const Outcome& outcome) {
    if (outcome.kind == Outcome::Completed) {
        JobCompleted();
    } else if (outcome.kind == Outcome::Failed) {
        JobFailed(outcome.text, outcome.withLog);
    }
}

void TJobController::JobCompleted() {
    watch_.Stop();
    cancelId_ = 0;
    if (!job_.Finish(*this)) return;
    if (page_ != WizardPage::Running) return;
    FinishProgress();
    SetPage(WizardPage::Done);
}

void TJobController::FinishStopped() {
    watch_.Stop();
    cancelId_ = 0;
    SetPage(WizardPage::Cancelled);
}

void TJobController::JobFailed(const std::string& message, bool fetchLog) {
    watch_.Stop();
    cancelId_ = 0;
    if (fetchLog && !logFile_.empty()) {
        try {
            if (job_.LogExists(logFile_)) {
                logShown_ = true;
                logChecked_ = true;
            }
        } catch (...) {
            logShown_ = true;
            logEnabled_ = false;
        }
        if (View.logOfferChanged) View.logOfferChanged();
    }
    if (!message.empty()) {
        SetProgressState(kStateError);
        Message({.text = message, .icon = TMessageIcon::Error});
    }
    SetPage(WizardPage::Failed);
}

std::string TJobController::FetchErrorLog(const std::string& temporaryFolder) {
    if (!logShown_ || !logEnabled_ || !logChecked_) return {};
    try {
        const std::string local = job_.FetchLog(logFile_, temporaryFolder, job_.Texts().logPrefix);
        ReencodeForReading(local);
        return local;
    } catch (const std::exception& error) {
        Message({.text = Format("Не удается открыть файл журнала:\r\r%s."_cp, std::string{error.what()}),
                 .icon = TMessageIcon::Error});
        return {};
    }
}

void TJobController::SetProgress(int percent) {
    position_ = percent;
    if (View.progress) View.progress(percent);
    SetProgressState(kStateNormal);
}

void TJobController::SetProgressText(const std::string& text) {
    progressText_ = text;
    if (View.progressText) View.progressText(text);
}

void TJobController::FinishProgress() {
    constexpr int kTarget = 100;
    if (UnattendedRun() || !View.pause) {
        SetProgress(kTarget);
        return;
    }
    const int step = std::max(1, static_cast<int>(std::lround((kTarget - position_) / 10.0)));
    while (position_ < kTarget) {
        SetProgress(std::min(kTarget, position_ + step));
        View.pause(100);
    }
    View.pause(500);
}

void TJobController::SetPage(WizardPage page) {
    page_ = page;
    if (page >= WizardPage::Done) {
        watch_.Stop();
        outcomeBound_.Stop();
        awaitingOutcome_ = false;
        link_.Detach();
    }
    if (View.page) View.page(page);
    if (page >= WizardPage::Done && !released_) {
        released_ = true;
        try {
            job_.Release();
        } catch (...) {  // a failing clean-up never changes the outcome
        }
        SetProgressState(kStateNone);
    }
}

void TJobController::SetProgressState(int state) {
    paused_ = state == kStatePaused;
    if (View.progressState) View.progressState(state);
}

void TJobController::SetCancelEnabled(bool enabled) {
    if (enabled == cancelEnabled_) return;
    cancelEnabled_ = enabled;
    if (View.cancelEnabled) View.cancelEnabled(enabled);
}

}  // namespace velmora
