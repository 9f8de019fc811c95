// The project backup wizard: the project, its server, the file and a comment; then the job's course.
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

#include <type_traits>

#include "desktop/common/application/desktop_application.h"
#include "desktop/workbench/jobs/archive_backup.h"
#include "desktop/workbench/jobs/command_line_backup.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/startup_values.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/base/file_names.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/os/export.h"
#include "platform/os/process.h"
#include "platform/os/wait.h"
#include "platform/ui/display_check.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The project's backup and an archive's share the form; an archive's adds its node and its name.
template <class Job>
class TBackupForm : public TCustomWizardForm {
    static constexpr bool kArchive = std::is_same_v<Job, TArchiveBackupJob>;

public:
    explicit TBackupForm(Job& job)
        : TCustomWizardForm{kArchive ? "Резервное копирование архива"_cp : "Резервное копирование проекта"_cp,
                            {kArchive ? "&Копировать|Резервное копирование архива|Введите имя файла резервной копии, "
                                        "укажите цель копирования архива."_cp
                                      : "&Копировать|Резервное копирование проекта|Введите имя файла резервной копии, "
                                        "укажите цель копирования проекта."_cp,
                             kArchive ? "&Копировать|Пожалуйста подождите|Пожалуйста дождитесь окончания резервного "
                                        "копирования архива."_cp
                                      : "&Копировать|Пожалуйста подождите|Пожалуйста дождитесь окончания резервного "
                                        "копирования проекта."_cp,
                             "&Готово|Резервное копирование завершено|"_cp,
                             "&Закрыть|Ошибка резервного копирования|"_cp,
                             "&Закрыть|Резервное копирование отменено|"_cp}},
          job_{job},
          controller_{job},
          projectEdit_{new QLineEdit},
          serverEdit_{new QLineEdit},
          fileEdit_{new QLineEdit},
          commentMemo_{NewCommentMemo("Укажите цель резервного копирования"_cp)} {
        SetNextHint(0, "Для начала резервного копирования нажмите кнопку \"Копировать\"."_cp);
        SetResultTexts("Подготовка к резервному копированию..."_cp, "Резервное копирование завершено успешно."_cp,
                       "Резервное копирование не выполнено из-за возникших ошибок."_cp,
                       "Резервное копирование отменено пользователем."_cp);
        OpenCheckBox()->setText(ToQt("&Открыть папку с резервной копией"_cp));
        OpenCheckBox()->setChecked(true);
        OpenCheckBox()->show();

        auto* const grid = new QGridLayout;
        const auto row = [&](int at, const std::string& caption, QWidget* field) {
            auto* const label = new QLabel{ToQt(caption)};
            label->setBuddy(field);
            grid->addWidget(label, at, 0);
            grid->addWidget(field, at, 1);
        };
        projectEdit_->setEnabled(false);
        serverEdit_->setEnabled(false);
        row(0, "Проект:"_cp, projectEdit_);
        row(1, "&Сервер проектов:"_cp, serverEdit_);
        auto* const browse = new QPushButton{ToQt("Об&зор..."_cp)};
        auto* const fileRow = new QHBoxLayout;
        fileRow->addWidget(fileEdit_, 1);
        fileRow->addWidget(browse);
        auto* const fileLabel = new QLabel{ToQt("&Файл резерв. копии:"_cp)};
        fileLabel->setBuddy(fileEdit_);
        grid->addWidget(fileLabel, 2, 0);
        grid->addLayout(fileRow, 2, 1);
        int next = 3;
        if constexpr (kArchive) {
            for (const auto& [caption, value] :
                 {std::pair{"&Узел:"_cp, job.Inputs.nodeName}, std::pair{"&Архив:"_cp, job.Inputs.archiveName}}) {
                auto* const field = new QLineEdit{ToQt(value)};
                field->setEnabled(false);
                row(next++, caption, field);
            }
        }
        row(next, "&Комментарий:"_cp, commentMemo_);
        InputPage().addLayout(grid);

        serverEdit_->setText(ToQt(HostDisplayName(job.Inputs.serverName)));
        projectEdit_->setText(ToQt(job.Inputs.projectName));
        fileEdit_->setText(ToQt(job.DefaultFileName()));
        QObject::connect(fileEdit_, &QLineEdit::textEdited, this, [this] {
            job_.Inputs.confirmOverwrite = true;
            UpdateActions();
        });
        QObject::connect(commentMemo_, &QPlainTextEdit::textChanged, this, [this] { commented_ = true; });
        QObject::connect(browse, &QPushButton::clicked, this, [this] { Browse(); });

        Bind(controller_, [this] { Start(); });
        OnDone = [this] {
            if (OpenCheckBox()->isChecked()) {
                OpenInDesktop(ToUtf8(ExtractParentPath(job_.BackupFileName())));
            }
        };
        UpdateActions();
    }

    TJobController& Controller() { return controller_; }

    // The command line's run: the comment is given, the job starts at once and the window closes at its end.
    void StartUnattended() {
        commentMemo_->setPlainText(ToQt("Автоматическое резервное копирование"_cp));
        commented_ = true;
        controller_.View.page = [this](WizardPage page) {
            SetPage(page);
            if (controller_.Ended()) SetModalResult(controller_.Result());
        };
        Start();
        if (controller_.Ended()) SetModalResult(controller_.Result());
    }

private:
    void UpdateActions() {
        NextButton()->setEnabled(controller_.Page() != WizardPage::Input ||
                                 (!projectEdit_->text().isEmpty() && !fileEdit_->text().isEmpty()));
    }

    void Browse() {
        // The dialog adds the extension to a bare name before it asks about overwriting, so that it asks about
        // the file that will be written.
        QFileDialog dialog{this};
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix("zip");
        dialog.setNameFilter(
            ToQt(kArchive ? "Резервные копии архивов (*.zip)"_cp : "Резервные копии проектов (*.zip)"_cp));
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.selectFile(fileEdit_->text());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        std::string name = FromQt(dialog.selectedFiles().front());
        bool asked = true;
        if (ExtractFileExtEx(name, false).empty()) {
            name += ".zip";
            asked = false;
        }
        fileEdit_->setText(ToQt(name));
        std::error_code error;
        job_.Inputs.confirmOverwrite = !asked || !std::filesystem::exists(ToUtf8(name), error);
        UpdateActions();
    }

    void Start() {
        job_.Inputs.backupFile = FromQt(fileEdit_->text());
        job_.Inputs.comment = commented_ ? ReplaceLineBreaks(FromQt(commentMemo_->toPlainText())) : std::string{};
        controller_.Start();
        if (controller_.Page() == WizardPage::Input) fileEdit_->setFocus();
    }

    Job& job_;
    TJobController controller_;
    QLineEdit* projectEdit_;
    QLineEdit* serverEdit_;
    QLineEdit* fileEdit_;
    QPlainTextEdit* commentMemo_;
    bool commented_ = false;
};

}  // namespace

bool ExecuteProjectBackup(const std::string& serverName, const std::string& projectGuid,
                          const std::string& projectName) {
    TProjectBackupJob job{{.serverName = serverName, .projectGuid = projectGuid, .projectName = projectName}};
    TBackupForm form{job};
    form.ShowModal();
    return form.Controller().Page() == WizardPage::Done;
}

bool ExecuteArchiveBackup(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                          const ArchiveIdentity& archive) {
    TArchiveBackupJob job{{.serverName = serverName,
                           .projectGuid = projectGuid,
                           .projectName = projectName,
                           .archiveId = archive.archiveId,
                           .nodeName = archive.nodeName,
                           .nodeAddress = archive.nodeAddress,
                           .archiveName = archive.archiveName,
                           .archiveGuid = archive.archiveGuid,
                           .driverName = archive.driverName,
                           .databaseName = archive.databaseName,
                           .params = archive.params}};
    TBackupForm form{job};
    form.ShowModal();
    return form.Controller().Page() == WizardPage::Done;
}

// The pages of a command-line backup: they show its progress and ask nothing.
template <class Job>
int ShowBackupPages(Job& job, int stopFd) {
    TBackupForm form{job};
    form.Controller().StopCheck = [stopFd] { return WaitAny({stopFd}, kNoWait) == 0; };
    QSocketNotifier stop{stopFd, QSocketNotifier::Read};
    QObject::connect(&stop, &QSocketNotifier::activated, &form, [&form] {
        form.Controller().CancelWithoutQuestion();
        form.SetModalResult(TModalResult::mrCancel);
    });
    form.OnAfterShown = [&form] { QTimer::singleShot(0, &form, [&form] { form.StartUnattended(); }); };
    form.ShowModal();
    return form.Controller().Result() == TModalResult::mrOk ? kBackupWindowDone : kBackupWindowFailed;
}

void RegisterServiceWizards() {
    TreeServices().serviceWizard = [](ServiceJob kind, const ServiceTarget& target) {
        if (target.archive != nullptr) {
            if (kind == ServiceJob::Backup) {
                ExecuteArchiveBackup(target.serverName, target.projectGuid, target.projectName, *target.archive);
            } else if (kind == ServiceJob::Restore) {
                ExecuteArchiveRestore(target.serverName, target.projectGuid, target.projectName, *target.archive);
            } else if (kind == ServiceJob::Update) {
                ExecuteArchiveUpdate(target.serverName, target.projectGuid, target.projectName, *target.archive);
            }
            return;
        }
        if (kind == ServiceJob::Backup) {
            ExecuteProjectBackup(target.serverName, target.projectGuid, target.projectName);
        } else if (kind == ServiceJob::Restore) {
            ExecuteProjectRestore(target.serverName, target.projectGuid, target.projectName, target.closeQuery);
        } else if (kind == ServiceJob::Update) {
            ExecuteProjectUpdate(target.serverName, target.projectGuid, target.projectName, target.closeQuery);
        }
    };
    TreeServices().newEmptyProject = ExecuteProjectCreateNew;
    TreeServices().newProjectFromBackup = ExecuteProjectExtract;
    RegisterArchiveWizards();
}

}  // namespace velmora

extern "C" VELMORA_API int RunUnattendedBackupWindow(int argc, char** argv, const velmora::CommandLineBackup* options,
                                                     int stopFd) {
    using namespace velmora;
    if (options == nullptr || !DisplayAnswers()) return kNoBackupWindow;
    // The library keeps a state of its own: the run is unattended here too.
    SetUnattendedRun(true);
    try {
        DesktopApplication application{argc, argv, "Среда разработки Велмора-САУ"_cp};
        QGuiApplication::setDesktopFileName(kWorkbenchDesktopEntry);
        const std::unique_ptr<IServiceJob> job = PrepareUnattendedBackup(*options);
        if (auto* const project = dynamic_cast<TProjectBackupJob*>(job.get())) {
            return ShowBackupPages(*project, stopFd);
        }
        if (auto* const archive = dynamic_cast<TArchiveBackupJob*>(job.get())) {
            return ShowBackupPages(*archive, stopFd);
        }
        return kBackupWindowFailed;
    } catch (const std::exception& error) {
        ReportUnattendedFailure("Неожиданная ошибка резервного копирования.\r"_cp + GetExceptionText(error));
        return kBackupWindowFailed;
    }
}
