// The frame of the service wizards: a header that names the step, a notebook of pages and a row with the next and
// the cancel button. A job wizard's pages show the state of its job controller: input, running, done, error and
// cancelled.
#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "desktop/common/forms/base_forms.h"
#include "desktop/workbench/jobs/job_controller.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class TCustomWizardForm : public TExtendedForm {
public:
    // Each page caption holds the next button's text, the step's title and its hint, separated by "|".
    TCustomWizardForm(const std::string& caption, std::array<std::string, 5> pageCaptions, QWidget* parent = nullptr);
    ~TCustomWizardForm() override;

    // The controls of the input page go here.
    QVBoxLayout& InputPage() { return *inputLayout_; }
    void SetNextHint(int page, const std::string& text);
    void SetResultTexts(const std::string& progress, const std::string& success, const std::string& error,
                        const std::string& cancelled);
    // A comment field with the placeholder shown while it is empty; Tab leaves it, and Enter presses the default
    // button instead of breaking the line, which Ctrl+Enter does.
    QPlainTextEdit* NewCommentMemo(const std::string& placeholder);
    QCheckBox* OpenCheckBox() { return openCheck_; }            // on the done page, hidden at first
    QCheckBox* CancelledCheckBox() { return cancelledCheck_; }  // on the cancelled page, hidden at first

    // Ties the pages to the controller; the input page's next button calls `start`.
    void Bind(TJobController& controller, std::function<void()> start);
    void SetPage(WizardPage page);
    // The next button on the done page; the error page's shows the log first.
    std::function<void()> OnDone;
    // The next button on the cancelled page, before the wizard closes.
    std::function<void()> OnCancelled;

protected:
    QPushButton* NextButton() { return next_; }
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NextClicked();
    void ShowProgress(int percent);
    void ShowProgressState(int state);
    // The window whose button the task bar shows: the main window, or the wizard when it has none (the command
    // line's run); its caption, with the per cent while it is minimised.
    QWidget& CaptionWindow();
    QString CaptionOf() const;
    void RestoreCaptionWindow();

    std::string caption_;
    std::array<std::string, 5> pageCaptions_;
    // The program's main window and its caption when the wizard came, which shows the per cent while minimised.
    QPointer<QWidget> mainWindow_;
    QString mainCaption_;
    TJobController* controller_ = nullptr;
    bool focusOrdered_ = false;
    std::vector<QPlainTextEdit*> commentMemos_;
    std::function<void()> start_;
    QLabel* title_;
    QLabel* hint_;
    QStackedWidget* pages_;
    QVBoxLayout* inputLayout_;
    std::array<QLabel*, 5> nextHints_{};
    QLabel* progressLabel_;
    QProgressBar* progressBar_;
    QLabel* successLabel_;
    QLabel* errorLabel_;
    QLabel* cancelledLabel_;
    QCheckBox* openCheck_;
    QCheckBox* cancelledCheck_;
    QCheckBox* logCheck_;
    QPushButton* next_;
    QPushButton* cancel_;
};

// The backup of a project from the project tree; true when it ended on the done page.
bool ExecuteProjectBackup(const std::string& serverName, const std::string& projectGuid,
                          const std::string& projectName);
struct ArchiveIdentity;
// The backup of one archive of a project, from the project tree; true when it ended on the done page.
bool ExecuteArchiveBackup(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                          const ArchiveIdentity& archive);
// The version update of a project from the project tree; true when it ended on the done page. The close query
// offers the project's changed editor pages for saving before the update ends the session.
bool ExecuteProjectUpdate(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                          std::function<bool()> closeQuery = {});
// The restore of a project from a backup file, from the project tree; true when it ended on the done page. The close
// query offers the project's changed editor pages for saving before the restore ends the session.
bool ExecuteProjectRestore(const std::string& serverName, const std::string& projectGuid,
                           const std::string& projectName, std::function<bool()> closeQuery = {});
struct ArchiveTarget;
ArchiveTarget TargetOf(const ArchiveIdentity& archive);
// The restore and the update of one archive of a project, from the project tree.
bool ExecuteArchiveRestore(const std::string& serverName, const std::string& projectGuid,
                           const std::string& projectName, const ArchiveIdentity& archive);
bool ExecuteArchiveUpdate(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                          const ArchiveIdentity& archive);
// A new project, empty or from a backup package, on a server: true with the project made, and whether to open it.
bool ExecuteProjectCreateNew(std::string& serverName, std::string& projectGuid, std::string& projectName,
                             bool& openProject);
bool ExecuteProjectExtract(std::string& serverName, std::string& projectGuid, std::string& projectName,
                           bool& openProject);
struct NewArchiveRequest;
struct ArchiveImportRequest;
// A new archive database for a node; true when the archive was made and registered for the node, with its ID.
bool ExecuteArchiveCreateNew(const NewArchiveRequest& request, std::int32_t& archiveId);
// The import of archive data files into an archive; true when it ended on the done page.
bool ExecuteArchiveImport(const ArchiveImportRequest& request);
// The new archive and the archive import, into the branches' services.
void RegisterArchiveWizards();
// Installs the wizards into the project tree's services.
void RegisterServiceWizards();

}  // namespace velmora
