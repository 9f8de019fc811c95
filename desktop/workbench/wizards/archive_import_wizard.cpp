// The archive import wizard: the folder that holds the project's data, scanned as it is chosen; then the run's course
// and its log.
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include "desktop/workbench/jobs/archive_import.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/base/format.h"
#include "platform/base/wait_cursor.h"
#include "platform/controls/services/message_box.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kScanDelay = 250;  // ms after the last change of the folder

class TArchiveImportForm : public TCustomWizardForm {
public:
    explicit TArchiveImportForm(TArchiveImportJob& job)
        : TCustomWizardForm{"Загрузка архивных данных"_cp,
                            {"&Загрузить|Загрузка даных в архив со сменного носителя|Выберите папку с архивными "
                             "данными для загрузки."_cp,
                             "&Загрузить|Пожалуйста подождите|Пожалуйста дождитесь окончания загрузки данных."_cp,
                             "&Готово|Загрузка данных завершена|"_cp, "&Закрыть|Ошибка загрузки данных|"_cp,
                             "&Закрыть|Загрузка данных прервана|"_cp}},
          job_{job},
          controller_{job},
          folderEdit_{new QLineEdit},
          folderInfo_{new QLabel},
          keepFiles_{new QCheckBox{ToQt("&Не удалять загруженные файлы"_cp)}} {
        SetNextHint(0, "Для начала загрузки данных нажмите кнопку \"Загрузить\"."_cp);
        SetResultTexts("Подготовка к загрузке данных..."_cp, "Загрузка данных завершена успешно."_cp,
                       "Загрузка данных не выполнена из-за возникших ошибок."_cp,
                       "Загрузка данных прервана пользователем."_cp);
        // The done and the cancelled page offer the run's log.
        for (QCheckBox* offer : {OpenCheckBox(), CancelledCheckBox()}) {
            offer->setText(ToQt("Показать &журнал загрузки"_cp));
            offer->setChecked(false);
            offer->show();
        }

        auto* const grid = new QGridLayout;
        int row = 0;
        const auto add = [&](const std::string& caption, QWidget* field) {
            auto* const label = new QLabel{ToQt(caption)};
            label->setBuddy(field);
            grid->addWidget(label, row, 0);
            grid->addWidget(field, row++, 1);
        };
        const ArchiveTarget& archive = job.Inputs.archive;
        for (const auto& [caption, value] :
             {std::pair{"Проект:"_cp, job.Inputs.projectName},
              std::pair{"&Сервер проектов:"_cp, HostDisplayName(job.Inputs.serverName)},
              std::pair{"&Узел:"_cp, archive.nodeName}, std::pair{"&Архив:"_cp, archive.archiveName}}) {
            auto* const field = new QLineEdit{ToQt(value)};
            field->setEnabled(false);
            add(caption, field);
        }
        auto* const browse = new QPushButton{ToQt("Об&зор"_cp)};
        auto* const line = new QHBoxLayout;
        line->addWidget(folderEdit_, 1);
        line->addWidget(browse);
        auto* const folderLabel = new QLabel{ToQt("&Папка с данными:"_cp)};
        folderLabel->setBuddy(folderEdit_);
        grid->addWidget(folderLabel, row, 0);
        grid->addLayout(line, row++, 1);
        grid->addWidget(folderInfo_, row++, 1);
        grid->addWidget(keepFiles_, row++, 1);
        folderInfo_->setWordWrap(true);
        InputPage().addLayout(grid);
        ShowInfo("Для выбора папки нажмите кнопку \"Обзор\""_cp, false);
        setAcceptDrops(true);

        scan_.setSingleShot(true);
        QObject::connect(&scan_, &QTimer::timeout, this, [this] { Scan(); });
        QObject::connect(folderEdit_, &QLineEdit::textChanged, this, [this] {
            job_.Inputs.dataFolder = FromQt(folderEdit_->text());
            found_ = 0;
            UpdateActions();
            scan_.start(kScanDelay);
        });
        QObject::connect(browse, &QPushButton::clicked, this, [this] {
            const QString chosen = QFileDialog::getExistingDirectory(this, QString{}, folderEdit_->text());
            if (!chosen.isEmpty()) folderEdit_->setText(chosen);
        });
        QObject::connect(keepFiles_, &QCheckBox::toggled, this, [this](bool keep) { job_.KeepFiles = keep; });
        Bind(controller_, [this] { Start(); });
        OnDone = [this] { ShowLogIf(OpenCheckBox()->isChecked()); };
        OnCancelled = [this] { ShowLogIf(CancelledCheckBox()->isChecked()); };
        UpdateActions();
    }

    TJobController& Controller() { return controller_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QList<QUrl> urls = event->mimeData()->urls();
        if (!urls.isEmpty()) folderEdit_->setText(urls.front().toLocalFile());
    }

private:
    void ShowInfo(const std::string& text, bool found) {
        folderInfo_->setText(ToQt(text));
        QPalette colours = folderInfo_->palette();
        colours.setColor(QPalette::WindowText, found ? palette().color(QPalette::WindowText)
                                                     : palette().color(QPalette::Disabled, QPalette::Text));
        folderInfo_->setPalette(colours);
        folderInfo_->setWordWrap(!found);
    }

    void Scan() {
        ShowInfo("Сканирование папки..."_cp, false);
        folderInfo_->repaint();
        std::string text;
        {
            const WaitCursor busy;
            found_ = job_.ScanFolder(text);
        }
        ShowInfo(text, found_ > 0);
        UpdateActions();
    }

    void UpdateActions() {
        NextButton()->setEnabled(controller_.Page() != WizardPage::Input ||
                                 (!job_.Inputs.projectName.empty() && !folderEdit_->text().isEmpty() && found_ > 0));
    }

    void Start() {
        controller_.Start();
        if (controller_.Page() == WizardPage::Input) folderEdit_->setFocus();
    }

    void ShowLogIf(bool wanted) {
        if (!wanted || job_.LogFileName().empty()) return;
        const WaitCursor busy;
        if (!OpenInNotepad(ToUtf8(job_.LogFileName()))) {
            ShowMessageBox({.text = Format("Не удается открыть файл журнала:\r\r%s."_cp, job_.LogFileName()),
                            .icon = TMessageIcon::Error});
            return;
        }
        job_.SetLogShown();
    }

    TArchiveImportJob& job_;
    TJobController controller_;
    QLineEdit* folderEdit_;
    QLabel* folderInfo_;
    QCheckBox* keepFiles_;
    QTimer scan_;
    int found_ = 0;
};

}  // namespace

bool ExecuteArchiveImport(const ArchiveImportRequest& request) {
    TArchiveImportJob job{{.serverName = request.project.serverName,
                           .projectGuid = request.project.projectGuid,
                           .projectName = request.project.projectName,
                           .archive = {.nodeName = request.nodeName,
                                       .nodeAddress = request.nodeAddress,
                                       .archiveName = request.archiveName,
                                       .archiveGuid = request.archiveGuid,
                                       .driverName = request.driverName,
                                       .databaseName = request.databaseName,
                                       .params = request.params}}};
    TArchiveImportForm form{job};
    form.ShowModal();
    return form.Controller().Page() == WizardPage::Done;
}

void RegisterArchiveWizards() {
    BranchServices().newArchive = ExecuteArchiveCreateNew;
    BranchServices().importArchive = [](const ArchiveImportRequest& request) { ExecuteArchiveImport(request); };
}

}  // namespace velmora
