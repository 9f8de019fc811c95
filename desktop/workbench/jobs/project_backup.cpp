#include "desktop/workbench/jobs/project_backup.h"

#include <filesystem>

#include "core/time/time_zone.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/workbench/server/module_tables.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/settings_store.h"
#include "platform/remote/net/hosts.h"

namespace velmora {
namespace {

const char* const kInvalidFileNameCharacters = "\\ / [ ] : | < > + = ; , ? * \"";

bool IsSilentAbort(const std::exception& error) {
    return dynamic_cast<const EAbort*>(&error) != nullptr;
}

// The package holds the password hashes of the project's users.
constexpr mode_t kPackageMode = 0600;

// Moves the wizard's bar by the rule while the module transfers a file, and gives up at a stop of the program.
class TransferProgress {
public:
    TransferProgress(TJobController& wizard, TVelServerModule& module, ProgressRule rule) : module_{module} {
        module.OnTransferProgress = [&wizard, rule](VELDBPROGRESS direction, int percent) {
            if (const int position = ScaleProgress(rule, direction, percent); position >= 0) {
                wizard.SetProgress(position);
            }
            if (wizard.StopRequested()) throw EAbort{};
        };
    }
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;
    ~TransferProgress() { module_.OnTransferProgress = nullptr; }

private:
    TVelServerModule& module_;
};

}  // namespace

std::string HostDisplayName(const std::string& server) {
    return IsLocalHostName(server) ? std::string{"Мой компьютер"_cp} : server;
}

void RememberBackupFolder(const std::string& fileName) {
    const SettingsKey backup{SettingsRoot::User, std::string{kProductSettingsKey} + "\\ProjectEditor\\Backup"};
    backup.Write("BackupDir", ExtractParentPath(fileName));
}

bool ConnectForJob(TJobController& wizard, TVelServerModule& module, std::string_view minimumVersion) {
    try {
        module.ConnectServer(minimumVersion);
        return true;
    } catch (const std::exception& error) {
        wizard.Message({.text = Format("Не удается соединиться с сервером проектов \"%s\":\r\r%s."_cp,
                                       HostDisplayName(module.ServerName()), std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
}

bool OpenProjectForJob(TJobController& wizard, TVelServerModule& module, const std::string& projectName) {
    try {
        module.GetProjectListIntf()->Open(module.ProjectGUID());
        module.GetDatabase()->Connect();
    } catch (const std::exception& error) {
        wizard.Message({.text = Format("Не удается открыть проект \"%s\" на \"%s\":\r\r%s."_cp, projectName,
                                       HostDisplayName(module.ServerName()), std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    return true;
}

void UseUnattendedLogin(TVelServerModule& module, const UnattendedLogin& login) {
    module.UserName = login.userName.empty() ? std::string{kAdministratorUserName} : login.userName;
    module.Password = MD5Str(login.password);
}

bool LoginForJob(TJobController& wizard, TVelServerModule& module, const UnattendedLogin& login,
                 std::int32_t requiredGrantMask) {
    try {
        if (UnattendedRun()) {
            // Nobody can answer a prompt: the command line's user, or the built-in administrator, and nothing else.
            UseUnattendedLogin(module, login);
            const std::string& name = module.UserName;
            const auto database = module.GetDatabase();
            database->Login(GetComputerNameStr() + '\\' + name, module.Password);
            if (requiredGrantMask != 0 && (database->UserGrantMask1() & requiredGrantMask) == 0) {
                throw Exception{
                    Format("У пользователя \"%s\" недостаточно прав для выполнения данной операции"_cp, name)};
            }
        } else {
            module.Login(true, requiredGrantMask);
        }
        return true;
    } catch (const std::exception& error) {
        if (!IsSilentAbort(error)) {
            wizard.Message({.text = std::string{error.what()} + ".", .icon = TMessageIcon::Error});
        }
        return false;
    }
}

TProjectBackupJob::TProjectBackupJob(ProjectBackupInputs inputs, TVelServerModule* module)
    : Inputs{std::move(inputs)}, module_{module} {}

const JobTexts& TProjectBackupJob::Texts() const {
    static const JobTexts texts{
        .caption = "Резервное копирование проекта"_cp,
        .failureFormat = "Не удается выполнить резервное копирование:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить резервное копирование?"_cp,
        .cancelling = "Отмена резервного копирования..."_cp,
        .connectionLost = "Резервное копирование не выполнено из-за разрыва соединения с сервером проектов."_cp,
        .logPrefix = "bkp",
    };
    return texts;
}

std::string TProjectBackupJob::DefaultFileName() const {
    std::string stamp = FormatDateTime("yyyy_mm_dd_hhnn", DtGetLocalTime());
    if (UnattendedRun()) stamp += "_autobk";
    return MakeBackupFileName({}, Inputs.projectName, stamp, ".zip", GetBackupDir(Inputs.outputDir));
}

bool FetchProjectName(TJobController& wizard, const std::string& serverName, const std::string& projectGuid,
                      std::string& projectName) {
    TVelServerModule& server = ServerModuleList().FindOrCreateServer(serverName);
    try {
        server.ConnectServer("4.0.0");
        const std::string info = server.GetProjectListIntf()->GetProjectInfo(projectGuid);
        RunIgnoringExceptions([&] { server.Disconnect(true); });
        TStringList values;
        values.SetCommaText(info);
        projectName = values.Value("ProjectName");
        return true;
    } catch (const std::exception& error) {
        RunIgnoringExceptions([&] { server.Disconnect(true); });
        wizard.Message({.text = Format("Не удается получить параметры проекта \"%s\" на \"%s\":\r\r%s."_cp, projectGuid,
                                       HostDisplayName(serverName), std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
}

bool TProjectBackupJob::FetchProjectName(TJobController& wizard) {
    return velmora::FetchProjectName(wizard, Inputs.serverName, Inputs.projectGuid, Inputs.projectName);
}

bool CheckBackupFile(TJobController& wizard, const std::string& typedName, bool confirmOverwrite,
                     std::string& fileName) {
    fileName = std::string{Trim(typedName)};
    const std::string file = ExtractFileNameEx(fileName, true);
    if (!IsValidFileName(file)) {
        wizard.Message({.text = Format("Имя файла резервной копии не может быть пустым, состоять только из пробелов, "
                                       "а также содержить следующие символы: %s"_cp,
                                       std::string{kInvalidFileNameCharacters}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    std::string folder = ExtractParentPath(fileName);
    if (folder.empty()) {
        folder = FromUtf8(std::filesystem::current_path().string()) + '/';
        fileName = folder + file;
    }
    if (!UnattendedRun()) {
        const auto asks = [&](const std::string& question) {
            return wizard.Message({.text = question,
                                   .icon = TMessageIcon::Question,
                                   .buttons = {TModalResult::mrYes, TModalResult::mrNo}}) == TModalResult::mrYes;
        };
        std::error_code error;
        if (!std::filesystem::is_directory(ToUtf8(folder), error) &&
            !asks(Format("Папка \"%s\" не существует. Создать ее?"_cp, folder))) {
            return false;
        }
        if (confirmOverwrite && std::filesystem::exists(ToUtf8(fileName), error) &&
            !asks(Format("Файл резервной копии \"%s\" уже существует.\rЗаменить его?"_cp, fileName))) {
            return false;
        }
    }
    return true;
}

bool MakeBackupFolder(TJobController& wizard, const std::string& fileName) {
    const std::string folder = ExtractParentPath(fileName);
    if (!ForceDirectoriesEx(ToUtf8(folder))) {
        const int code = errno;
        wizard.Message(
            {.text = Format("Ошибка создания папки \"%s\".\rКод ошибки %d.\r%s."_cp, folder, code, GetLastErrorText()),
             .icon = TMessageIcon::None});
        return false;
    }
    const std::filesystem::path probe = CreateTempFileName(ToUtf8(folder), "bkp");
    if (probe.empty()) {
        wizard.Message(
            {.text = Format("Нет доступа к папке резервной копии \"%s\"."_cp, folder), .icon = TMessageIcon::Error});
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    return true;
}

bool TProjectBackupJob::Prepare(TJobController& wizard) {
    if (!CheckBackupFile(wizard, Inputs.backupFile, Inputs.confirmOverwrite, fileName_)) return false;
    if (module_ == nullptr) module_ = &ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    if (!ConnectForJob(wizard, *module_, "4.0.2")) return false;
    // The folder only for a user whom the server lets in.
    return OpenProjectForJob(wizard, *module_, Inputs.projectName) && LoginForJob(wizard, *module_, Inputs.login, 0) &&
           MakeBackupFolder(wizard, fileName_);
}

std::int32_t TProjectBackupJob::Start(std::string& logFile) {
    struct RememberFolder {
        const std::string& fileName;
        ~RememberFolder() {
            if (UnattendedRun()) RememberBackupFolder(fileName);
        }
    } remember{fileName_};
    const auto database = module_->GetDatabase();
    database->SetUserName(module_->GetJournalUserName());
    zipFile_.clear();
    logFile_.clear();
    const std::int32_t cancelId = database->Backup(Inputs.comment, zipFile_, logFile_);
    logFile = logFile_;
    return cancelId;
}

std::string UploadPackage(TJobController& wizard, TVelServerModule& module, ProgressRule rule,
                          const std::string& packageFile) {
    try {
        const TransferProgress progress{wizard, module, rule};
        return module.UploadFile(std::filesystem::path{ToUtf8(packageFile)}, "zip");
    } catch (const std::exception& error) {
        throw EJobStartFailure{
            Format("Не удается загрузить файл резервной копии:\r\r%s."_cp, std::string{error.what()})};
    }
}

bool SaveBackupPackage(TJobController& wizard, TVelServerModule& module, ProgressRule rule,
                       const std::string& serverFile, const std::string& fileName) {
    try {
        wizard.SetProgressText("Сохранение файла резервной копии..."_cp);
        const TransferProgress progress{wizard, module, rule};
        // The earlier file stays whole in its place until the new one is, and then goes aside as its backup.
        const std::filesystem::path file = ToUtf8(fileName);
        module.DownloadFile(serverFile, file, {.mode = kPackageMode, .previous = GetBackupFileName(file.native())});
    } catch (const EAbort&) {
        wizard.FinishStopped();
        return false;
    } catch (const std::exception& error) {
        wizard.JobFailed(Format("Не удается сохранить файл резервной копии:\r\r%s."_cp, std::string{error.what()}),
                         true);
        return false;
    }
    return true;
}

bool TProjectBackupJob::Finish(TJobController& wizard) {
    if (!SaveBackupPackage(wizard, *module_, Rule(), zipFile_, fileName_)) return false;
    if (UnattendedRun()) {
        ReportUnattendedSuccess(Format("Выполнено резервное копирование проекта \"%s\" на \"%s\" в файл \"%s\"."_cp,
                                       Inputs.projectName, HostDisplayName(Inputs.serverName), fileName_));
    }
    return true;
}

void TProjectBackupJob::Release() {
    if (module_ == nullptr || !module_->IsConnected()) return;
    if (!zipFile_.empty()) module_->GetAppServer()->FileDelete(zipFile_);
    module_->GetDatabase()->Disconnect(false);
}

void TProjectBackupJob::Close() {
    if (module_ == nullptr || !module_->IsConnected()) return;
    if (!logFile_.empty()) module_->GetAppServer()->FileDelete(logFile_);
    if (UnattendedRun()) module_->Disconnect(true);
}

}  // namespace velmora
