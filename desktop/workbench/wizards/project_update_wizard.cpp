// The update wizards of a project and of an archive: the current version, the version to update to; then the job's
// course.
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <type_traits>

#include "desktop/workbench/jobs/archive_update.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/jobs/project_update.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

// The keys with which a list is opened: F4, Alt with an arrow up or down, and the space bar.
bool OpensList(const QKeyEvent& key) {
    const bool alt = key.modifiers().testFlag(Qt::AltModifier);
    switch (key.key()) {
        case Qt::Key_F4:
        case Qt::Key_Space: return !alt;
        case Qt::Key_Up:
        case Qt::Key_Down: return alt;
        default: return false;
    }
}

// The project's update and an archive's share the form; an archive's adds its node and its name.
template <class Job>
class TUpdateForm : public TCustomWizardForm {
    static constexpr bool kArchive = std::is_same_v<Job, TArchiveUpdateJob>;

public:
    explicit TUpdateForm(Job& job)
        : TCustomWizardForm{kArchive ? "Обновление версии архива"_cp : "Обновление версии проекта"_cp,
                            {kArchive ? "&Обновить|Обновление версии архива|Выберите архив для обновления, укажите "
                                        "версию, до которой необходимо произвести обновление."_cp
                                      : "&Обновить|Обновление версии проекта|Выберите проект для обновления, укажите "
                                        "версию, до которой необходимо произвести обновление."_cp,
                             kArchive ? "&Обновить|Пожалуйста подождите|Пожалуйста дождитесь окончания обновления "
                                        "версии архива."_cp
                                      : "&Обновить|Пожалуйста подождите|Пожалуйста дождитесь окончания обновления "
                                        "версии базы данных."_cp,
                             "&Готово|Обновление завершено|"_cp, "&Закрыть|Ошибка обновления|"_cp,
                             "&Закрыть|Обновление отменено|"_cp}},
          job_{job},
          controller_{job},
          projectEdit_{new QLineEdit},
          serverEdit_{new QLineEdit},
          fromEdit_{new QLineEdit},
          toVersion_{new QComboBox} {
        SetNextHint(0, "Для начала обновления нажмите кнопку \"Обновить\"."_cp);
        SetResultTexts("Подготовка к обновлению..."_cp, "Обновление завершено успешно."_cp,
                       "Обновление не выполнено из-за возникших ошибок."_cp, "Обновление отменено пользователем."_cp);
        auto* const grid = new QGridLayout;
        const auto row = [&](int at, const std::string& caption, QWidget* field) {
            auto* const label = new QLabel{ToQt(caption)};
            label->setBuddy(field);
            grid->addWidget(label, at, 0);
            grid->addWidget(field, at, 1);
        };
        projectEdit_->setEnabled(false);
        serverEdit_->setEnabled(false);
        fromEdit_->setReadOnly(true);
        row(0, "&Проект:"_cp, projectEdit_);
        row(1, "&Сервер проектов:"_cp, serverEdit_);
        int next = 2;
        if constexpr (kArchive) {
            for (const auto& [caption, value] : {std::pair{"&Узел:"_cp, job.Inputs.archive.nodeName},
                                                 std::pair{"&Архив:"_cp, job.Inputs.archive.archiveName}}) {
                auto* const field = new QLineEdit{ToQt(value)};
                field->setEnabled(false);
                row(next++, caption, field);
            }
        }
        row(next++, "Текущая &версия:"_cp, fromEdit_);
        row(next, "Обновить &до:"_cp, toVersion_);
        InputPage().addLayout(grid);
        projectEdit_->setText(ToQt(job.Inputs.projectName));
        serverEdit_->setText(ToQt(HostDisplayName(job.Inputs.serverName)));
        Bind(controller_, [this] { Start(); });
        UpdateActions();
        QObject::connect(toVersion_, &QComboBox::currentIndexChanged, this, [this] { UpdateActions(); });
        // The list is read once the window is on the screen.
        OnAfterShown = [this] { QTimer::singleShot(0, this, [this] { LoadList(); }); };
        // Opening the list before it was read, or after a failed read, reads it first.
        toVersion_->installEventFilter(this);
    }

    TJobController& Controller() { return controller_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool opening = event->type() == QEvent::MouseButtonPress ||
                             (event->type() == QEvent::KeyPress && OpensList(*static_cast<QKeyEvent*>(event)));
        if (watched == toVersion_ && opening && !job_.ListLoaded()) {
            LoadList();
            if (!job_.ListLoaded()) return true;  // the failure was told; the list stays shut
        }
        return TCustomWizardForm::eventFilter(watched, event);
    }

private:
    void LoadList() {
        if (job_.ListLoaded()) return;
        {
            const WaitCursor busy;
            if (!job_.LoadUpdateList(controller_)) return;
        }
        fromEdit_->setText(ToQt(job_.CurrentVersion()));
        toVersion_->clear();
        for (const std::string& version : job_.Versions()) toVersion_->addItem(ToQt(version));
        if (job_.Versions().empty()) {
            toVersion_->addItem(ToQt("Не требуется"_cp));
            toVersion_->setEnabled(false);
        } else {
            toVersion_->setEnabled(true);
            toVersion_->setCurrentIndex(toVersion_->count() - 1);
        }
        UpdateActions();
    }

    void UpdateActions() {
        NextButton()->setEnabled(controller_.Page() != WizardPage::Input ||
                                 (!projectEdit_->text().isEmpty() && job_.ListLoaded() && toVersion_->isEnabled() &&
                                  toVersion_->currentIndex() >= 0));
    }

    void Start() {
        job_.Inputs.toVersion = FromQt(toVersion_->currentText());
        const WaitCursor busy;
        controller_.Start();
    }

    Job& job_;
    TJobController controller_;
    QLineEdit* projectEdit_;
    QLineEdit* serverEdit_;
    QLineEdit* fromEdit_;
    QComboBox* toVersion_;
};

using TProjectUpdateForm = TUpdateForm<TProjectUpdateJob>;
using TArchiveUpdateForm = TUpdateForm<TArchiveUpdateJob>;

}  // namespace

bool ExecuteProjectUpdate(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                          std::function<bool()> closeQuery) {
    TProjectUpdateJob job{{.serverName = serverName,
                           .projectGuid = projectGuid,
                           .projectName = projectName,
                           .closeQuery = std::move(closeQuery)}};
    TProjectUpdateForm form{job};
    form.ShowModal();
    return form.Controller().Page() == WizardPage::Done;
}

bool ExecuteArchiveUpdate(const std::string& serverName, const std::string& projectGuid, const std::string& projectName,
                          const ArchiveIdentity& archive) {
    TArchiveUpdateJob job{{.serverName = serverName,
                           .projectGuid = projectGuid,
                           .projectName = projectName,
                           .archive = TargetOf(archive)}};
    TArchiveUpdateForm form{job};
    form.ShowModal();
    return form.Controller().Page() == WizardPage::Done;
}

}  // namespace velmora
