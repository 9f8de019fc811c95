#include "desktop/workbench/jobs/project_creation.h"

#include <filesystem>

#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/collation.h"
#include "platform/base/exception_handler.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kProjectBackup = 1;
constexpr std::size_t kLongestProjectName = 255;

const std::string& ConnectFailure() {
    static const std::string text = "Не удается соединиться с сервером проектов \"%s\":\r\r%s."_cp;
    return text;
}

std::string TrimmedRight(const std::string& text) {
    return std::string{TrimRight(text)};
}

// The checks of a new project's name; false after a message.
bool ValidProjectName(TJobController& wizard, const std::string& name) {
    if (IsValidFileName(name)) return true;
    wizard.Message({.text = Format("Имя проекта не может быть пустым, состоять только из пробелов, а также содержать "
                                   "следующие символы: %s."_cp,
                                   std::string{kFileNameCharacters}),
                    .icon = TMessageIcon::Error});
    return false;
}

// The module of the new project, taken anew when the server changed.
TVelServerModule& ModuleFor(TVelServerModule*& module, const std::string& serverName, const std::string& guid) {
    if (module == nullptr || module->ServerName() != serverName) {
        module = &ServerModuleList().FindOrCreate(serverName, guid);
    }
    return *module;
}

std::string InProjectsFolder(TVelServerModule& module, const std::string& databaseName) {
    if (!ExtractParentPath(databaseName).empty()) return databaseName;
    std::string folder = module.GetAppServer()->GetProjectsDir();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + databaseName;
}

std::string AdministratorJournalName() {
    return GetComputerNameStr() + '\\' + "Администратор"_cp;
}

// Takes the new project out of the list, with its file only when the job made it. Only while the project is still
// open as the one that this client has just added may it go without a login.
void Unregister(TVelServerModule& module, const std::string& guid, bool deleteFile) {
    const auto list = module.GetProjectListIntf();
    RunIgnoringExceptions([&] { list->Remove(guid, deleteFile); });
    RunIgnoringExceptions([&] { list->Close(); });
}

// After the registration: the question about a file under the new database's name; false when the start stops.
bool SettleExistingFile(TJobController& wizard, TVelServerModule& module, const std::string& databaseName,
                        const std::string& guid, const std::string& failureFormat, NewProjectFocus& focus) {
    bool connected = false;
    const auto database = module.GetDatabase();
    switch (AskAboutExistingFile(wizard, *database,
                                 Format("База данных проекта \"%s\" уже существует. Заменить?"_cp, databaseName),
                                 connected)) {
        case ExistingFile::None: return true;
        case ExistingFile::Keep:
            if (connected) RunIgnoringExceptions([&] { database->Disconnect(true); });
            Unregister(module, guid, false);
            focus = NewProjectFocus::DatabaseName;
            return false;
        case ExistingFile::Replace:
            if (!connected) return true;
            try {
                database->Disconnect(true);
                return true;
            } catch (const std::exception& error) {
                Unregister(module, guid, false);
                wizard.JobFailed(Format(failureFormat, std::string{error.what()}), false);
                return false;
            }
    }
    return false;
}

// The name itself, else with " (2)", " (3)" ... before its extension, while a project of the server has its database
// under that name: the backed-up project is still there, and its database is live.
std::string FreeDatabaseName(TVelServerModule& server, const TStringList& projects, const std::string& name) {
    std::vector<std::string> used;
    for (int i = 0; i < projects.Count(); ++i) {
        RunIgnoringExceptions([&] {
            TStringList info;
            info.SetCommaText(server.GetProjectListIntf()->GetProjectInfo(projects.Name(i)));
            used.push_back(ExtractLocalPath(info.Value("DatabaseName")));
        });
    }
    const auto taken = [&](const std::string& candidate) {
        return std::ranges::any_of(used, [&](const std::string& other) { return CompareText(other, candidate) == 0; });
    };
    const std::string extension = ExtractFileExtEx(name, true);
    const std::string stem = name.substr(0, name.size() - extension.size());
    std::string candidate = name;
    for (int n = 2; taken(candidate); ++n) candidate = stem + Format(" (%d)", n) + extension;
    return candidate;
}

bool FailedOrCancelled(const TJobController* wizard) {
    return wizard != nullptr && (wizard->Page() == WizardPage::Failed || wizard->Page() == WizardPage::Cancelled);
}

}  // namespace

std::string DistinctProjectName(const std::string& name, const std::vector<std::string>& takenNames) {
    const auto taken = [&](const std::string& candidate) {
        return std::ranges::any_of(takenNames,
                                   [&](const std::string& other) { return CompareText(other, candidate) == 0; });
    };
    std::string candidate = name;
    for (int n = 2; taken(candidate); ++n) {
        const std::string suffix = Format(" (%d)", n);
        candidate = name.substr(0, kLongestProjectName - suffix.size()) + suffix;
    }
    return candidate;
}

TProjectCreateJob::TProjectCreateJob(NewProjectInputs inputs) : Inputs{std::move(inputs)} {}

const JobTexts& TProjectCreateJob::Texts() const {
    static const JobTexts texts{
        .caption = "Новый проект"_cp,
        .failureFormat = "Не удается создать новый проект:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить создание проекта?"_cp,
        .cancelling = "Отмена создания..."_cp,
        .connectionLost = "Проект не создан из-за разрыва соединения с сервером проектов."_cp,
        .logPrefix = "cre",
    };
    return texts;
}

std::string TProjectCreateJob::DefaultProjectName() {
    Counter = NextDefaultNumber("NewProject", "ProjectCount");
    return "Project-" + std::to_string(Counter);
}

bool TProjectCreateJob::LoadDrivers(TJobController& wizard) {
    return Drivers.Load(wizard, ServerModuleList().FindOrCreateServer(Inputs.serverName), "4.0.2", ConnectFailure(),
                        Inputs.serverName);
}

bool TProjectCreateJob::Prepare(TJobController& wizard) {
    wizard_ = &wizard;
    const std::string serverName = ConnectName(std::string{Trim(Inputs.serverName)});
    projectName_ = TrimmedRight(Inputs.projectName);
    projectGuid_ = CreateGUIDText();
    const std::string driverName = Inputs.driverName;
    std::string databaseName{Trim(Inputs.databaseName)};
    Inputs.serverName = serverName;
    focus_ = NewProjectFocus::ProjectName;
    if (!ValidProjectName(wizard, projectName_)) return false;
    if (Inputs.protect && Inputs.password != Inputs.confirmation) {
        focus_ = NewProjectFocus::Password;
        wizard.Message({.text = "Введенные пароли не совпадают. Введите одинаковый пароль в оба поля."_cp,
                        .icon = TMessageIcon::Error});
        return false;
    }
    TVelServerModule& module = ModuleFor(module_, serverName, projectGuid_);
    if (!ConnectForJob(wizard, module, "4.0.0")) return false;
    bool focusDatabase = false;
    try {
        databaseName = InProjectsFolder(module, databaseName);
    } catch (const std::exception& error) {
        wizard.Message({.text = std::string{error.what()} + ".", .icon = TMessageIcon::Error});
        return false;
    }
    Inputs.databaseName = databaseName;
    if (!RegisterNewProject(wizard, module, serverName, driverName, databaseName, projectName_, projectGuid_,
                            focusDatabase)) {
        focus_ = focusDatabase ? NewProjectFocus::DatabaseName : NewProjectFocus::ProjectName;
        projectGuid_.clear();
        return false;
    }
    if (!SettleExistingFile(wizard, module, databaseName, projectGuid_, Texts().failureFormat, focus_)) {
        if (wizard.Page() == WizardPage::Input) projectGuid_.clear();
        return false;
    }
    return true;
}

std::int32_t TProjectCreateJob::Start(std::string& logFile) {
    const auto database = module_->GetDatabase();
    // The stored form of the digest, also of an empty password: the server never sees the password itself.
    const std::string password = NewPasswdStr(MD5Str(Inputs.protect ? Inputs.password : std::string{}));
    database->SetUserName(AdministratorJournalName());
    logFile_.clear();
    const std::int32_t cancelId = database->CreateDatabase(password, {}, logFile_);
    logFile = logFile_;
    SaveDefaultNumber("NewProject", "ProjectCount", Counter);
    return cancelId;
}

void TProjectCreateJob::Release() {
    if (module_ == nullptr || !module_->IsConnected() || projectGuid_.empty()) return;
    RunIgnoringExceptions([this] {
        const auto list = module_->GetProjectListIntf();
        if (FailedOrCancelled(wizard_)) list->Remove(projectGuid_, true);
        list->Close();
    });
}

void TProjectCreateJob::Close() {
    if (module_ == nullptr || !module_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (!logFile_.empty()) module_->GetAppServer()->FileDelete(logFile_);
        module_->Disconnect(true);
    });
}

TProjectExtractJob::TProjectExtractJob(ExtractInputs inputs) : Inputs{std::move(inputs)} {}

const JobTexts& TProjectExtractJob::Texts() const {
    static const JobTexts texts{
        .caption = "Новый проект из резервной копии"_cp,
        .failureFormat = "Не удается создать проект из резервной копии:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить создание проекта?"_cp,
        .cancelling = "Отмена создания..."_cp,
        .connectionLost = "Проект не создан из-за разрыва связи с сервером проектов."_cp,
        .logPrefix = "rst",
    };
    return texts;
}

bool TProjectExtractJob::LoadBackupFile(TJobController& wizard, const std::string& fileName) {
    std::error_code missing;
    std::string refusal;
    if (!std::filesystem::is_regular_file(ToUtf8(fileName), missing)) {
        refusal = Format("Файл \"%s\" не найден или доступ запрещен"_cp, fileName);
    } else {
        int type = -1;
        try {
            type = ReadBackupDescription(ToUtf8(fileName), description_);
        } catch (const std::exception& error) {
            refusal = error.what();
        }
        if (refusal.empty() && type != kProjectBackup) {
            refusal =
                Format("Файл \"%s\" не является резервной копией проекта или формат не поддерживается"_cp, fileName);
        }
    }
    if (!refusal.empty()) {
        wizard.Message({.text = refusal + ".", .icon = TMessageIcon::Error});
        return false;
    }
    Inputs.backupFile = fileName;
    Inputs.projectName = description_.projectName;
    Inputs.databaseName = ExtractLocalPath(description_.databaseName);
    Inputs.driverName = description_.driverName;
    follows_ = CompareStr(ExtractFileNameEx(description_.databaseName, false),
                          MakeValidFileName(description_.projectName, '_')) == 0;
    return true;
}

bool TProjectExtractJob::LoadDrivers(TJobController& wizard) {
    if (Drivers.loaded) return true;
    TVelServerModule& server = ServerModuleList().FindOrCreateServer(Inputs.serverName);
    if (!Drivers.Load(wizard, server, "4.0.2", ConnectFailure(), Inputs.serverName, &description_.driverName)) {
        return false;
    }
    if (Drivers.drivers.empty()) {
        wizard.Message({.text = Format("Драйвер базы данных \"%s\" из резервной копии не поддерживается сервером "
                                       "проектов \"%s\".\r\rПроект не может быть создан."_cp,
                                       description_.driverName, Inputs.serverName),
                        .icon = TMessageIcon::Error});
        return true;
    }
    const int backupDriver = Drivers.IndexOf(description_.driverName);
    Inputs.driverName =
        backupDriver >= 0 ? Drivers.drivers[static_cast<std::size_t>(backupDriver)].name : std::string{};
    std::vector<std::string> projects;
    try {
        server.GetServerProjectList(projects);
    } catch (const std::exception&) {
        return true;  // the server's own check of the GUID follows at the start
    }
    TStringList list;
    list.SetLines(projects);
    const int existing = list.IndexOfName(description_.databaseGuid);
    if (existing < 0) return true;
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.ValueFromIndex(i));
    const std::string newName = DistinctProjectName(description_.projectName, names);
    wizard.Message({.text = Format("ВНИМАНИЕ! Проект из резервной копии уже существует на сервере проектов \"%s\" и "
                                   "имеет имя \"%s\".\r\rНовый проект будет иметь имя \"%s\"."_cp,
                                   HostDisplayName(Inputs.serverName), list.ValueFromIndex(existing), newName),
                    .icon = TMessageIcon::Warning});
    Inputs.projectName = newName;
    Inputs.databaseName = FreeDatabaseName(
        server, list, follows_ ? DatabaseNameAfter(Inputs.databaseName, newName) : Inputs.databaseName);
    follows_ = follows_ && Inputs.databaseName == DatabaseNameAfter(Inputs.databaseName, newName);
    description_.databaseGuid = CreateGUIDText();
    return true;
}

bool TProjectExtractJob::Prepare(TJobController& wizard) {
    wizard_ = &wizard;
    const std::string serverName = ConnectName(std::string{Trim(Inputs.serverName)});
    Inputs.serverName = serverName;
    projectName_ = TrimmedRight(Inputs.projectName);
    projectGuid_ = description_.databaseGuid;
    std::string databaseName{Trim(Inputs.databaseName)};
    focus_ = NewProjectFocus::ProjectName;
    if (!ValidProjectName(wizard, projectName_)) return false;
    TVelServerModule& module = ModuleFor(module_, serverName, projectGuid_);
    if (!ConnectForJob(wizard, module, "4.0.7.360")) return false;
    const auto list = module.GetProjectListIntf();
    bool present = true;
    try {
        list->Open(projectGuid_);
    } catch (const std::exception&) {
        present = false;
    }
    if (present) {
        try {
            list->Close();
        } catch (const std::exception& error) {
            wizard.JobFailed(Format(Texts().failureFormat, std::string{error.what()}), false);
            return false;
        }
        const TModalResult answer =
            wizard.Message({.text = "Проект из резервной копии уже существует на сервере проектов. Извлечение будет "
                                    "выполнено в новый проект.\r\rПродлолжить?"_cp,
                            .icon = TMessageIcon::Warning,
                            .buttons = {TModalResult::mrYes, TModalResult::mrNo}});
        if (answer != TModalResult::mrYes) {
            focus_ = NewProjectFocus::DatabaseName;
            return false;
        }
        projectGuid_ = CreateGUIDText();
    }
    try {
        databaseName = InProjectsFolder(module, databaseName);
    } catch (const std::exception& error) {
        wizard.Message({.text = std::string{error.what()} + ".", .icon = TMessageIcon::Error});
        return false;
    }
    Inputs.databaseName = databaseName;
    bool focusDatabase = false;
    if (!RegisterNewProject(wizard, module, serverName, Inputs.driverName, databaseName, projectName_, projectGuid_,
                            focusDatabase)) {
        focus_ = focusDatabase ? NewProjectFocus::DatabaseName : NewProjectFocus::ProjectName;
        projectGuid_.clear();
        return false;
    }
    if (!SettleExistingFile(wizard, module, databaseName, projectGuid_, Texts().failureFormat, focus_)) {
        if (wizard.Page() == WizardPage::Input) projectGuid_.clear();
        return false;
    }
    return true;
}

std::int32_t TProjectExtractJob::Start(std::string& logFile) {
    TJobController& wizard = *wizard_;
    wizard.SetProgressText("Загрузка файла резервной копии на сервер..."_cp);
    serverZip_ = UploadPackage(wizard, *module_, ProgressRule::Extract, Inputs.backupFile);
    const auto database = module_->GetDatabase();
    database->SetUserName(AdministratorJournalName());
    logFile_.clear();
    const std::int32_t cancelId = database->Restore("Создание проекта из резервной копии"_cp, {}, serverZip_, logFile_);
    logFile = logFile_;
    return cancelId;
}

void TProjectExtractJob::Release() {
    if (module_ == nullptr || !module_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        const auto database = module_->GetDatabase();
        database->UnlockDatabase();
        database->Disconnect(true);
        if (!serverZip_.empty()) module_->GetAppServer()->FileDelete(serverZip_);
        if (projectGuid_.empty()) return;
        const auto list = module_->GetProjectListIntf();
        if (FailedOrCancelled(wizard_)) list->Remove(projectGuid_, true);
        list->Close();
    });
}

void TProjectExtractJob::Close() {
    if (module_ == nullptr || !module_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (!logFile_.empty()) module_->GetAppServer()->FileDelete(logFile_);
        module_->Disconnect(true);
    });
}

}  // namespace velmora
