// The restore wizards of a project and of an archive: the backup file, checked as it is chosen, and the reason; then
// the job's course.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <type_traits>

#include "desktop/workbench/jobs/archive_restore.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/jobs/project_restore.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kCheckDelay = 250;  // ms after the last change of the file name

// The project's restore and an archive's share the form; an archive's adds its node and its name.
template <class Job>
class TRestoreForm : public TCustomWizardForm {
    static constexpr bool kArchive = std::is_same_v<Job, TArchiveRestoreJob>;

public:
    explicit TRestoreForm(Job& job)
        : TCustomWizardForm{kArchive ? "Восстановление архива"_cp : "Восстановление проекта"_cp,
                            {kArchive ? "&Восстановить|Восстановление архива из резервной копии|Выберите файл с "
                                        "резервной копией и укажите причину восстановления архива."_cp
                                      : "&Восстановить|Восстановление проекта из резервной копии|Выберите файл с "
                                        "резервной копией и укажите причину восстановления проекта."_cp,
                             kArchive ? "&Восстановить|Пожалуйста подождите|Пожалуйста дождитесь окончания "
                                        "восстановления архива."_cp
                                      : "&Восстановить|Пожалуйста подождите|Пожалуйста дождитесь окончания "
                                        "восстановления проекта."_cp,
                             "&Готово|Восстановление завершено|"_cp, "&Закрыть|Ошибка восстановления|"_cp,
                             "&Закрыть|Восстановление отменено|"_cp}},
          job_{job},
          controller_{job},
          projectEdit_{new QLineEdit},
          serverEdit_{new QLineEdit},
          fileEdit_{new QLineEdit},
          commentMemo_{NewCommentMemo(kArchive ? "Укажите причину восстановления архива (обязательное поле)"_cp
                                               : "Укажите причину восстановления проекта (обязательное поле)"_cp)},
          fileInfo_{new QLabel} {
        SetNextHint(0, "Для начала восстановления введите комментарий и нажмите кнопку \"Восстановить\"."_cp);
        SetResultTexts("Подготовка к восстановлению..."_cp, "Восстановление завершено успешно."_cp,
                       "Восстановление не выполнено из-за возникших ошибок."_cp,
                       "Восстановление отменено пользователем."_cp);
        auto* const grid = new QGridLayout;
        const auto label = [&](int at, const std::string& caption, QWidget* buddy) {
            auto* const text = new QLabel{ToQt(caption)};
            text->setBuddy(buddy);
            grid->addWidget(text, at, 0, Qt::AlignTop);
        };
        projectEdit_->setEnabled(false);
        serverEdit_->setEnabled(false);
        label(0, "&Проект:"_cp, projectEdit_);
        grid->addWidget(projectEdit_, 0, 1);
        label(1, "&Сервер проектов:"_cp, serverEdit_);
        grid->addWidget(serverEdit_, 1, 1);
        auto* const browse = new QPushButton{ToQt("Об&зор..."_cp)};
        auto* const fileRow = new QHBoxLayout;
        fileRow->addWidget(fileEdit_, 1);
        fileRow->addWidget(browse);
        label(2, "&Файл резерв. копии:"_cp, fileEdit_);
        grid->addLayout(fileRow, 2, 1);
        int next = 3;
        if constexpr (kArchive) {
            for (const auto& [caption, value] : {std::pair{"&Узел:"_cp, job.Inputs.archive.nodeName},
                                                 std::pair{"&Архив:"_cp, job.Inputs.archive.archiveName}}) {
                auto* const field = new QLineEdit{ToQt(value)};
                field->setEnabled(false);
                label(next, caption, field);
                grid->addWidget(field, next++, 1);
            }
        }
        label(next, "&Комментарий:"_cp, commentMemo_);
        grid->addWidget(commentMemo_, next++, 1);
        label(next, "Сведения о файле:"_cp, fileInfo_);
        grid->addWidget(fileInfo_, next, 1);
        fileInfo_->setWordWrap(true);
        ShowFileInfo("Для выбора файла нажмите кнопку \"Обзор\""_cp, false);
        InputPage().addLayout(grid);

        projectEdit_->setText(ToQt(job.Inputs.projectName));
        serverEdit_->setText(ToQt(HostDisplayName(job.Inputs.serverName)));
        check_.setSingleShot(true);
        QObject::connect(&check_, &QTimer::timeout, this, [this] { CheckFile(); });
        QObject::connect(fileEdit_, &QLineEdit::textChanged, this, [this] {
            job_.Inputs.backupFile = FromQt(fileEdit_->text());
            ShowFileInfo(FromQt(fileInfo_->text()), false);
            passed_ = false;
            UpdateActions();
            check_.start(kCheckDelay);
        });
        QObject::connect(commentMemo_, &QPlainTextEdit::textChanged, this, [this] { UpdateActions(); });
        QObject::connect(browse, &QPushButton::clicked, this, [this] {
            // A name typed without an extension is looked for as a ZIP file.
            TFileDialog dialog{.kind = TFileDialog::Kind::Open,
                               .filter = kArchive ? "Резервные копии архивов (*.zip)|*.zip|Все файлы (*.*)|*.*"_cp
                                                  : "Резервные копии проектов (*.zip)|*.zip|Все файлы (*.*)|*.*"_cp,
                               .defaultExt = "zip",
                               .fileName = fileEdit_->text().toStdString()};
            if (Dialogs().ChooseFile(dialog)) fileEdit_->setText(QString::fromStdString(dialog.fileName.string()));
        });
        // A file dropped from a file manager is taken as if chosen; the check tells what it is.
        SetAcceptFiles(true);
        fileEdit_->setAcceptDrops(false);  // a drop on the name goes to the form
        OnDropFiles = [this](const std::vector<std::filesystem::path>& files) {
            if (!files.empty()) fileEdit_->setText(ToQt(FromUtf8(files.front().string())));
        };
        Bind(controller_, [this] { Start(); });
        UpdateActions();
    }

    TJobController& Controller() { return controller_; }

private:
    void ShowFileInfo(const std::string& text, bool passed) {
        fileInfo_->setText(ToQt(text));
        QPalette colours = fileInfo_->palette();
        colours.setColor(QPalette::WindowText, passed ? palette().color(QPalette::WindowText)
                                                      : palette().color(QPalette::Disabled, QPalette::Text));
        fileInfo_->setPalette(colours);
    }

    void CheckFile() {
        ShowFileInfo("Проверка файла..."_cp, false);
        fileInfo_->repaint();
        const WaitCursor busy;
        std::string text;
        passed_ = job_.CheckBackupFile(text);
        ShowFileInfo(text, passed_);
        UpdateActions();
    }

    void UpdateActions() {
        NextButton()->setEnabled(
            controller_.Page() != WizardPage::Input ||
            (!projectEdit_->text().isEmpty() && passed_ && !commentMemo_->toPlainText().isEmpty()));
    }

    void Start() {
        job_.Inputs.comment = ReplaceLineBreaks(FromQt(commentMemo_->toPlainText()));
        const WaitCursor busy;
        controller_.Start();
        if (controller_.Page() == WizardPage::Input && job_.FileRefused()) fileEdit_->setFocus();
    }

    Job& job_;
    TJobController controller_;
    QLineEdit* projectEdit_;
    QLineEdit* serverEdit_;
    QLineEdit* fileEdit_;
    QPlainTextEdit* commentMemo_;
    QLabel* fileInfo_;
    QTimer check_;
    bool passed_ = false;
};

using TProjectRestoreForm = TRestoreForm<TProjectRestoreJob>;
using TArchiveRestoreForm = TRestoreForm<TArchiveRestoreJob>;

}  // namespace

bool ExecuteProjectRestore(const std::string& serverName, const std::string& projectGuid,
                           const std::string& projectName, std::function<bool()> closeQuery) {
    TProjectRestoreJob job{{.serverName = serverName,
                            .projectGuid = projectGuid,
                            .projectName = projectName,
                            .closeQuery = std::move(closeQuery)}};
    TProjectRestoreForm form{job};
    form.ShowModal();
    return form.Controller().Page() == WizardPage::Done;
}

ArchiveTarget TargetOf(const ArchiveIdentity& archive) {
    return {.nodeName = archive.nodeName,
            .nodeAddress = archive.nodeAddress,
            .archiveName = archive.archiveName,
            .archiveGuid = archive.archiveGuid,
            .driverName = archive.driverName,
            .databaseName = archive.databaseName,
            .params = archive.params};
}

bool ExecuteArchiveRestore(const std::string& serverName, const std::string& projectGuid,
                           const std::string& projectName, const ArchiveIdentity& archive) {
    TArchiveRestoreJob job{{.serverName = serverName,
                            .projectGuid = projectGuid,
                            .projectName = projectName,
                            .archive = TargetOf(archive)}};
    TArchiveRestoreForm form{job};
    form.ShowModal();
    return form.Controller().Page() == WizardPage::Done;
}

}  // namespace velmora
