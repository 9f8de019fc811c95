// The wizards that make a new database: an empty project, a project from a backup package and an archive of a node.
// Each names the database after its object and the chosen driver until the user types a name of its own.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "desktop/workbench/jobs/archive_creation.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/jobs/project_creation.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/base/file_names.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kLongestDatabaseName = 248;

// "Firebird (*.fdb;*.gdb)|*.fdb;*.gdb" as a file dialog's filter: "Firebird (*.fdb *.gdb)".
QString DialogFilter(const std::string& filter) {
    const std::size_t bar = filter.find('|');
    std::string description = filter.substr(0, bar);
    std::string patterns = bar == std::string::npos ? std::string{"*"} : filter.substr(bar + 1);
    if (const std::size_t open = description.rfind(" ("); open != std::string::npos) description.resize(open);
    std::ranges::replace(patterns, ';', ' ');
    return ToQt(description + " (" + patterns + ")");
}

// The driver list, read before it first drops down; a list that cannot be read stays shut.
class DriverBox : public QComboBox {
public:
    std::function<bool()> beforePopup;

    void showPopup() override {
        if (!beforePopup || beforePopup()) QComboBox::showPopup();
    }
};

// The page 0 of a wizard that makes a database: the object's name, the server, the database's file and its driver.
class TDatabaseForm : public TCustomWizardForm {
public:
    struct Setup {
        std::string caption;
        std::array<std::string, 5> pages;
        std::string nextHint;
        std::array<std::string, 4> results;  // progress, success, error, cancelled
        std::string objectLabel;             // "&Имя проекта:" or "&Имя архива:"
        bool allFilesLast = false;           // the browse dialog ends with all files
    };

    TDatabaseForm(const Setup& setup, IServiceJob& job, DriverChoice& drivers,
                  std::function<bool(TJobController&)> loadDrivers)
        : TCustomWizardForm{setup.caption, setup.pages},
          controller_{job},
          drivers_{drivers},
          loadDrivers_{std::move(loadDrivers)},
          allFilesLast_{setup.allFilesLast},
          grid_{new QGridLayout},
          objectEdit_{new QLineEdit},
          serverEdit_{new QLineEdit},
          databaseEdit_{new QLineEdit},
          driverBox_{new DriverBox} {
        SetNextHint(0, setup.nextHint);
        SetResultTexts(setup.results[0], setup.results[1], setup.results[2], setup.results[3]);
        serverEdit_->setEnabled(false);
        databaseEdit_->setMaxLength(kLongestDatabaseName);
        objectLabel_ = setup.objectLabel;
        InputPage().addLayout(grid_);

        QObject::connect(objectEdit_, &QLineEdit::textChanged, this, [this] {
            if (follows_) SetDatabaseName(DatabaseNameAfter(DatabaseName(), FromQt(objectEdit_->text())));
            UpdateActions();
        });
        QObject::connect(driverBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (follows_ && index >= 0 && index < static_cast<int>(drivers_.drivers.size())) {
                const std::string extension = DriverExtension(drivers_.drivers[static_cast<std::size_t>(index)].filter);
                if (!extension.empty()) SetDatabaseName(DatabaseNameWithExtension(DatabaseName(), extension));
            }
            UpdateActions();
        });
        QObject::connect(databaseEdit_, &QLineEdit::textEdited, this, [this] { follows_ = false; });
        QObject::connect(databaseEdit_, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
        // The list is read once the window is on the screen, or at once when the user asks for it.
        OnAfterShown = [this] { QTimer::singleShot(0, this, [this] { LoadDrivers(); }); };
    }

    TJobController& Controller() { return controller_; }

    void AddRow(const std::string& caption, QWidget* field) {
        auto* const label = new QLabel{ToQt(caption)};
        label->setBuddy(field);
        grid_->addWidget(label, row_, 0);
        grid_->addWidget(field, row_++, 1);
    }
    void AddLayoutRow(const std::string& caption, QWidget* buddy, QLayout* layout) {
        auto* const label = new QLabel{ToQt(caption)};
        label->setBuddy(buddy);
        grid_->addWidget(label, row_, 0);
        grid_->addLayout(layout, row_++, 1);
    }
    void AddObjectRow() { AddRow(objectLabel_, objectEdit_); }
    void AddServerRow() { AddRow("&Сервер проектов:"_cp, serverEdit_); }
    void AddDatabaseRows() {
        auto* const browse = new QPushButton{ToQt("Об&зор..."_cp)};
        auto* const line = new QHBoxLayout;
        line->addWidget(databaseEdit_, 1);
        line->addWidget(browse);
        AddLayoutRow("&База данных:"_cp, databaseEdit_, line);
        AddRow("&Драйвер:"_cp, driverBox_);
        QObject::connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
        driverBox_->beforePopup = [this] { return LoadDrivers(); };
    }
    QGridLayout& Grid() { return *grid_; }

    QLineEdit* ObjectEdit() { return objectEdit_; }
    QLineEdit* ServerEdit() { return serverEdit_; }
    std::string DatabaseName() const { return FromQt(databaseEdit_->text()); }
    void SetDatabaseName(const std::string& name) { databaseEdit_->setText(ToQt(name)); }
    void SetFollows(bool follows) { follows_ = follows; }
    std::string DriverName() const {
        const int index = driverBox_->currentIndex();
        return index >= 0 && index < static_cast<int>(drivers_.drivers.size())
                   ? drivers_.drivers[static_cast<std::size_t>(index)].name
                   : std::string{};
    }
    // The driver proposed once the list is in; -1 for none, the first when not set.
    std::function<int()> PreferredDriver;
    std::function<void()> AfterDriversLoaded;
    std::function<bool()> ExtraInputsReady;

    bool LoadDrivers() {
        if (drivers_.loaded) return true;
        {
            const WaitCursor busy;
            if (!loadDrivers_(controller_)) return false;
        }
        driverBox_->blockSignals(true);
        driverBox_->clear();
        for (const DriverEntry& driver : drivers_.drivers) driverBox_->addItem(ToQt(driver.name));
        driverBox_->setCurrentIndex(-1);
        driverBox_->blockSignals(false);
        const int preferred = PreferredDriver ? PreferredDriver() : (drivers_.drivers.empty() ? -1 : 0);
        driverBox_->setCurrentIndex(preferred);
        if (AfterDriversLoaded) AfterDriversLoaded();
        UpdateActions();
        return true;
    }

    void UpdateActions() {
        const bool ready = !objectEdit_->text().isEmpty() && !serverEdit_->text().isEmpty() &&
                           !databaseEdit_->text().isEmpty() && driverBox_->currentIndex() >= 0 &&
                           (!ExtraInputsReady || ExtraInputsReady());
        NextButton()->setEnabled(controller_.Page() != WizardPage::Input || ready);
    }

    void FocusObject() { objectEdit_->setFocus(); }
    void FocusDatabase() { databaseEdit_->setFocus(); }

private:
    void Browse() {
        if (!LoadDrivers()) return;
        QStringList filters;
        for (const DriverEntry& driver : drivers_.drivers) filters << DialogFilter(driver.filter);
        const QString allFiles = ToQt("Все файлы (*)"_cp);
        if (allFilesLast_ || filters.isEmpty()) filters << allFiles;
        QString selected = driverBox_->currentIndex() >= 0 && driverBox_->currentIndex() < filters.size()
                               ? filters[driverBox_->currentIndex()]
                               : allFiles;
        // The database lives on the server: the dialog offers the file part of its name, and a name typed without an
        // extension gets the usual one.
        QFileDialog dialog{this, QString{}, ToQt(ExtractFileNameEx(DatabaseName(), true)), filters.join(";;")};
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix("fdb");
        dialog.selectNameFilter(selected);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        const QString chosen = dialog.selectedFiles().front();
        selected = dialog.selectedNameFilter();
        follows_ = false;
        SetDatabaseName(FromQt(chosen));
        const int byFilter = static_cast<int>(filters.indexOf(selected));
        const int driver = byFilter >= 0 && byFilter < static_cast<int>(drivers_.drivers.size())
                               ? byFilter
                               : drivers_.IndexForFile(FromQt(chosen));
        if (driver >= 0) driverBox_->setCurrentIndex(driver);
    }

    TJobController controller_;
    DriverChoice& drivers_;
    std::function<bool(TJobController&)> loadDrivers_;
    bool allFilesLast_;
    bool follows_ = true;
    int row_ = 0;
    std::string objectLabel_;
    QGridLayout* grid_;
    QLineEdit* objectEdit_;
    QLineEdit* serverEdit_;
    QLineEdit* databaseEdit_;
    DriverBox* driverBox_;
};

// The three wizards, each with its own page 0 rows around the shared ones.
class TProjectCreateNewForm : public TDatabaseForm {
    using TDatabaseForm::TDatabaseForm;
};
class TProjectExtractForm : public TDatabaseForm {
    using TDatabaseForm::TDatabaseForm;
};
class TArchiveCreateNewForm : public TDatabaseForm {
    using TDatabaseForm::TDatabaseForm;
};

const std::array<std::string, 4>& ProjectResults() {
    static const std::array<std::string, 4> texts = {"Подготовка к созданию..."_cp, "Проект создан успешно."_cp,
                                                     "Проект не создан из-за возникших ошибок."_cp,
                                                     "Создание проекта отменено пользователем."_cp};
    return texts;
}

void ShowOpenCheck(TDatabaseForm& form) {
    form.OpenCheckBox()->setText(ToQt("&Открыть проект"_cp));
    form.OpenCheckBox()->setChecked(true);
    form.OpenCheckBox()->show();
}

void FocusAfterFailedStart(TDatabaseForm& form, NewProjectFocus focus, QWidget* passwordEdit) {
    if (form.Controller().Page() != WizardPage::Input) return;
    switch (focus) {
        case NewProjectFocus::ProjectName: form.FocusObject(); break;
        case NewProjectFocus::DatabaseName: form.FocusDatabase(); break;
        case NewProjectFocus::Password:
            if (passwordEdit != nullptr) passwordEdit->setFocus();
            break;
    }
}

}  // namespace

bool ExecuteProjectCreateNew(std::string& serverName, std::string& projectGuid, std::string& projectName,
                             bool& openProject) {
    TProjectCreateJob job{{.serverName = serverName}};
    TProjectCreateNewForm form{{.caption = "Новый проект"_cp,
                                .pages = {"&Создать|Создание нового проекта|Задайте параметры нового проекта."_cp,
                                          "&Создать|Пожалуйста подождите|Дождитесь окончания создания проекта."_cp,
                                          "&Готово|Проект создан|"_cp, "&Закрыть|Ошибка создания|"_cp,
                                          "&Закрыть|Создание проекта отменено|"_cp},
                                .nextHint = "Для создания проекта нажмите кнопку \"Создать\"."_cp,
                                .results = ProjectResults(),
                                .objectLabel = "&Имя проекта:"_cp},
                               job,
                               job.Drivers,
                               [&job](TJobController& wizard) { return job.LoadDrivers(wizard); }};
    ShowOpenCheck(form);
    form.AddObjectRow();
    form.AddServerRow();
    form.AddDatabaseRows();
    auto* const protect = new QCheckBox{ToQt("Включить &защиту проекта паролем"_cp)};
    auto* const password = new QLineEdit;
    auto* const confirmation = new QLineEdit;
    for (QLineEdit* const masked : {password, confirmation}) {
        masked->setEchoMode(QLineEdit::Password);
        masked->setStyleSheet("lineedit-password-character: 42");  // "*"
    }
    form.Grid().addWidget(protect, 10, 0, 1, 2);
    auto* const passwordLabel = new QLabel{ToQt("&Пароль администратора:"_cp)};
    auto* const confirmationLabel = new QLabel{ToQt("Под&тверждение пароля:"_cp)};
    passwordLabel->setBuddy(password);
    confirmationLabel->setBuddy(confirmation);
    form.Grid().addWidget(passwordLabel, 11, 0);
    form.Grid().addWidget(password, 11, 1);
    form.Grid().addWidget(confirmationLabel, 12, 0);
    form.Grid().addWidget(confirmation, 12, 1);
    const auto enablePasswords = [=] {
        for (QWidget* widget : {static_cast<QWidget*>(password), static_cast<QWidget*>(confirmation),
                                static_cast<QWidget*>(passwordLabel), static_cast<QWidget*>(confirmationLabel)}) {
            widget->setEnabled(protect->isChecked());
        }
    };
    enablePasswords();
    QObject::connect(protect, &QCheckBox::toggled, &form, enablePasswords);

    form.ServerEdit()->setText(ToQt(HostDisplayName(serverName)));
    form.SetDatabaseName({});
    form.ObjectEdit()->setText(ToQt(job.DefaultProjectName()));
    form.Bind(form.Controller(), [&] {
        job.Inputs.serverName = ConnectName(FromQt(form.ServerEdit()->text()));
        if (job.Inputs.serverName.empty()) job.Inputs.serverName = serverName;
        job.Inputs.projectName = FromQt(form.ObjectEdit()->text());
        job.Inputs.databaseName = form.DatabaseName();
        job.Inputs.driverName = form.DriverName();
        job.Inputs.protect = protect->isChecked();
        job.Inputs.password = FromQt(password->text());
        job.Inputs.confirmation = FromQt(confirmation->text());
        const WaitCursor busy;
        form.Controller().Start();
        FocusAfterFailedStart(form, job.Focus(), password);
    });
    form.UpdateActions();
    const bool done = form.ShowModal() == TModalResult::mrOk || form.Controller().Page() == WizardPage::Done;
    openProject = form.Controller().Page() == WizardPage::Done && form.OpenCheckBox()->isChecked();
    if (!done || form.Controller().Page() != WizardPage::Done) return false;
    serverName = job.Inputs.serverName;
    projectGuid = job.ProjectGuid();
    projectName = job.ProjectName();
    return true;
}

bool ExecuteProjectExtract(std::string& serverName, std::string& projectGuid, std::string& projectName,
                           bool& openProject) {
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QString{}, QString{},
                                                        ToQt("Резервные копии проектов (*.zip);;Все файлы (*)"_cp));
    if (chosen.isEmpty()) return false;
    TProjectExtractJob job{{.serverName = serverName}};
    {
        // The package is checked before the wizard shows: one that is no project backup never opens it.
        TJobController check{job};
        const WaitCursor busy;
        if (!job.LoadBackupFile(check, FromQt(chosen))) return false;
    }
    TProjectExtractForm form{{.caption = "Новый проект из резервной копии"_cp,
                              .pages = {"&Создать|Создание нового проекта из резервной копии|Задайте параметры нового "
                                        "проекта."_cp,
                                        "&Создать|Пожалуйста подождите|Дождитесь окончания создания проекта."_cp,
                                        "&Готово|Проект создан|"_cp, "&Закрыть|Ошибка создания|"_cp,
                                        "&Закрыть|Создание проекта отменено|"_cp},
                              .nextHint = "Для создания проекта нажмите кнопку \"Создать\"."_cp,
                              .results = ProjectResults(),
                              .objectLabel = "&Имя проекта:"_cp,
                              .allFilesLast = true},
                             job,
                             job.Drivers,
                             [&job](TJobController& wizard) { return job.LoadDrivers(wizard); }};
    ShowOpenCheck(form);
    form.AddObjectRow();
    form.AddServerRow();
    form.AddDatabaseRows();
    form.ServerEdit()->setText(ToQt(HostDisplayName(serverName)));
    form.SetFollows(false);
    form.ObjectEdit()->setText(ToQt(job.Inputs.projectName));
    form.SetDatabaseName(job.Inputs.databaseName);
    form.SetFollows(job.DatabaseFollowsName());
    form.PreferredDriver = [&job] { return job.Drivers.IndexOf(job.Description().driverName); };
    form.AfterDriversLoaded = [&] {
        form.SetFollows(false);
        form.ObjectEdit()->setText(ToQt(job.Inputs.projectName));
        form.SetDatabaseName(job.Inputs.databaseName);
        form.SetFollows(job.DatabaseFollowsName());
    };
    form.Bind(form.Controller(), [&] {
        job.Inputs.serverName = ConnectName(FromQt(form.ServerEdit()->text()));
        if (job.Inputs.serverName.empty()) job.Inputs.serverName = serverName;
        job.Inputs.projectName = FromQt(form.ObjectEdit()->text());
        job.Inputs.databaseName = form.DatabaseName();
        job.Inputs.driverName = form.DriverName();
        const WaitCursor busy;
        form.Controller().Start();
        FocusAfterFailedStart(form, job.Focus(), nullptr);
    });
    form.UpdateActions();
    form.ShowModal();
    const bool done = form.Controller().Page() == WizardPage::Done;
    openProject = done && form.OpenCheckBox()->isChecked();
    if (!done) return false;
    serverName = job.Inputs.serverName;
    projectGuid = job.ProjectGuid();
    projectName = job.ProjectName();
    return true;
}

bool ExecuteArchiveCreateNew(const NewArchiveRequest& request, std::int32_t& archiveId) {
    TArchiveCreateJob job{{.serverName = request.project.serverName,
                           .projectGuid = request.project.projectGuid,
                           .projectName = request.project.projectName,
                           .nodeName = request.nodeName,
                           .nodeHost = request.nodeAddress,
                           .nodeId = request.nodeId}};
    TArchiveCreateNewForm form{
        {.caption = "Новый архив"_cp,
         .pages = {"&Создать|Создание нового архива|Задайте параметры нового архива."_cp,
                   "&Создать|Пожалуйста подождите|Дождитесь окончания создания архива."_cp, "&Готово|Архив создан|"_cp,
                   "&Закрыть|Ошибка создания|"_cp, "&Закрыть|Создание архива отменено|"_cp},
         .nextHint = "Для создания архива нажмите кнопку \"Создать\"."_cp,
         .results = {"Подготовка к созданию..."_cp, "Архив создан успешно."_cp,
                     "Архив не создан из-за возникших ошибок."_cp, "Создание архива отменено пользователем."_cp},
         .objectLabel = "&Имя архива:"_cp},
        job,
        job.Drivers,
        [&job](TJobController& wizard) { return job.LoadDrivers(wizard); }};
    for (const auto& [caption, value] : {std::pair{"Проект:"_cp, request.project.projectName}}) {
        auto* const field = new QLineEdit{ToQt(value)};
        field->setEnabled(false);
        form.AddRow(caption, field);
    }
    form.AddServerRow();
    auto* const node = new QLineEdit{ToQt(request.nodeName)};
    node->setEnabled(false);
    form.AddRow("&Узел:"_cp, node);
    form.AddObjectRow();
    form.AddDatabaseRows();
    form.ServerEdit()->setText(ToQt(HostDisplayName(request.project.serverName)));
    form.SetDatabaseName({});
    form.ObjectEdit()->setText(ToQt(job.DefaultArchiveName()));
    form.Bind(form.Controller(), [&] {
        job.Inputs.serverName = ConnectName(FromQt(form.ServerEdit()->text()));
        if (job.Inputs.serverName.empty()) job.Inputs.serverName = request.project.serverName;
        job.Inputs.archiveName = FromQt(form.ObjectEdit()->text());
        job.Inputs.databaseName = form.DatabaseName();
        job.Inputs.driverName = form.DriverName();
        const WaitCursor busy;
        form.Controller().Start();
        if (form.Controller().Page() != WizardPage::Input) return;
        if (job.Focus() == NewArchiveFocus::DatabaseName) {
            form.FocusDatabase();
        } else {
            form.FocusObject();
        }
    });
    form.UpdateActions();
    form.ShowModal();
    archiveId = job.ArchiveId();
    return form.Controller().Page() == WizardPage::Done && archiveId != 0;
}

}  // namespace velmora
