#include "desktop/workbench/jobs/project_restore.h"

#include <filesystem>

#include "core/time/time_zone.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/date_time.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/remote/errors.h"

namespace velmora {
namespace {

constexpr int kProjectBackup = 1;

using Existing = RestoreTarget::Existing;

}  // namespace

TProjectRestoreJob::TProjectRestoreJob(ProjectRestoreInputs inputs, TVelServerModule* module)
    : Inputs{std::move(inputs)}, module_{module} {}

const JobTexts& TProjectRestoreJob::Texts() const {
    static const JobTexts texts{
        .caption = "Восстановление проекта"_cp,
        .failureFormat = "Не удается выполнить восстановление:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить восстановление?"_cp,
        .cancelling = "Отмена восстановления..."_cp,
        .connectionLost = "Восстановление не выполнено из-за разрыва связи с сервером проектов."_cp,
        .logPrefix = "rst",
    };
    return texts;
}

bool CheckBackupPackage(const std::string& file, int wantedType, BackupDescription& description, int& type,
                        std::string& text) {
    std::error_code error;
    if (file.empty()) {
        text = "Для выбора файла нажмите кнопку \"Обзор\""_cp;
        return false;
    }
    if (!std::filesystem::is_regular_file(ToUtf8(file), error)) {
        text = "Файл не найден или доступ запрещен"_cp;
        return false;
    }
    try {
        type = ReadBackupDescription(ToUtf8(file), description);
    } catch (const std::exception&) {
        type = -1;
    }
    const bool project = wantedType == kProjectBackup;
    if (type != wantedType) {
        text = project ? "Файл не является резервной копией проекта или формат не поддерживается"_cp
                       : "Файл не является резервной копией архива или формат не поддерживается"_cp;
        return false;
    }
    text = "Создан: "_cp + FormatDateTime("c", DtUtcTimeToLocalTime(description.backupTime)) + "\r\n" +
           (project ? "Проект: "_cp : "Архив: "_cp) + description.projectName;
    return true;
}

RestoreTarget ExamineRestoreTarget(TVelServerModule& module, int backupType, const std::string& backupDriver) {
    const auto database = module.GetDatabase();
    RestoreTarget target{.type = backupType};
    try {
        database->Connect();
    } catch (const EDatabaseNotFound&) {
        target.existing = Existing::Missing;
    } catch (const std::exception&) {
        target.existing = Existing::Unopenable;
    }
    if (target.existing == Existing::Present) {
        try {
            target.type = database->DatabaseType();
            target.driver = database->DriverName();
            target.compatible = module.GetAppServer()->GetCompatibilityTest(backupDriver, target.driver);
        } catch (const std::exception&) {
            target.type = backupType;
            target.compatible = true;
        }
    }
    return target;
}

bool AskToGoOnWithRestore(TJobController& wizard, const std::string& question) {
    return wizard.Message({.text = question,
                           .icon = TMessageIcon::Warning,
                           .buttons = {TModalResult::mrYes, TModalResult::mrNo},
                           .defaultButton = TModalResult::mrNo}) == TModalResult::mrYes;
}

bool LockForRestore(TJobController& wizard, IVelDatabase& database, const std::string& reason,
                    std::string_view failureFormat) {
    try {
        database.LockDatabase(reason);
    } catch (const std::exception& error) {
        wizard.Message({.text = Format(failureFormat, std::string{error.what()}), .icon = TMessageIcon::Error});
        return false;
    }
    return true;
}

bool TProjectRestoreJob::CheckBackupFile(std::string& text) {
    checked_ = CheckBackupPackage(Inputs.backupFile, kProjectBackup, description_, backupType_, text);
    return checked_;
}

bool TProjectRestoreJob::Prepare(TJobController& wizard) {
    wizard_ = &wizard;
    fileRefused_ = false;
    if (!checked_) {
        wizard.Message({.text = "Выберите файл резервной копии."_cp, .icon = TMessageIcon::Warning});
        return RefuseFile();
    }
    // The pages the user changed would be closed with the session: they are offered for saving first.
    if (Inputs.closeQuery && !Inputs.closeQuery()) return false;
    if (module_ == nullptr) module_ = &ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    module_->Disconnect(true);  // the user's session with the project ends here
    if (!ConnectForJob(wizard, *module_, "4.0.2")) return false;
    try {
        module_->GetProjectListIntf()->Open(Inputs.projectGuid);
    } catch (const std::exception& error) {
        wizard.Message({.text = Format("Не удается открыть проект \"%s\" на \"%s\":\r\r%s."_cp, Inputs.projectName,
                                       HostDisplayName(Inputs.serverName), std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    const auto database = module_->GetDatabase();
    const RestoreTarget target = ExamineRestoreTarget(*module_, backupType_, description_.driverName);
    if (target.type != backupType_) {
        wizard.Message({.text = Format("Тип базы данных из резервной копии (%d) не совместим с типом базы данных "
                                       "проекта (%d)."_cp,
                                       backupType_, target.type),
                        .icon = TMessageIcon::Error});
        return RefuseFile();
    }
    if (!target.compatible) {
        wizard.Message({.text = Format("Драйвер базы данных из резервной копии (%s) не совместим с драйвером базы "
                                       "данных проекта (%s)."_cp,
                                       description_.driverName, target.driver),
                        .icon = TMessageIcon::Error});
        return RefuseFile();
    }
    if (Inputs.projectGuid != description_.databaseGuid &&
        !AskToGoOnWithRestore(
            wizard, Format("ВНИМАНИЕ! Выбранный файл содержит резервную копию другого проекта с именем \"%s\".\r\rВы "
                           "действительно хотите использовать ее для восстановления?"_cp,
                           description_.projectName))) {
        return RefuseFile();
    }
    if (target.existing != Existing::Missing) {
        if (!AskToGoOnWithRestore(
                wizard,
                "ВНИМАНИЕ! База данных проекта уже существует. Все существующие данные будут потеряны.\r\rПеред "
                "началом восстановления настоятельно рекомендуется создать резервную копию существующего "
                "проекта.\r\rПродолжить восстановление?"_cp)) {
            return false;
        }
        if (target.existing == Existing::Present) {
            if (!LoginForJob(wizard, *module_, {}, 0)) return false;
            try {
                database->Disconnect(true);
            } catch (const std::exception& error) {
                wizard.JobFailed(Format(Texts().failureFormat, std::string{error.what()}), false);
                return false;
            }
        }
    }
    if (!LockForRestore(wizard, *database, "Восстановление проекта из резервной копии"_cp,
                        "Не удается заблокировать проект:\r\r%s."_cp)) {
        return false;
    }
    locked_ = true;
    return true;
}

std::int32_t TProjectRestoreJob::Start(std::string& logFile) {
    TJobController& wizard = *wizard_;
    wizard.SetProgressText("Загрузка файла резервной копии на сервер..."_cp);
    serverZipFile_ = UploadPackage(wizard, *module_, ProgressRule::Restore, Inputs.backupFile);
    const auto database = module_->GetDatabase();
    database->SetUserName(module_->GetJournalUserName());
    logFile_.clear();
    const std::int32_t cancelId = database->Restore(Inputs.comment, {}, serverZipFile_, logFile_);
    logFile = logFile_;
    return cancelId;
}

void TProjectRestoreJob::Release() {
    if (module_ == nullptr || !module_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (locked_) module_->GetDatabase()->UnlockDatabase();
        locked_ = false;
        module_->GetDatabase()->Disconnect(true);
        if (!serverZipFile_.empty()) module_->GetAppServer()->FileDelete(serverZipFile_);
    });
}

void TProjectRestoreJob::Close() {
    if (module_ == nullptr || !module_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (locked_) module_->GetDatabase()->UnlockDatabase();
        if (!logFile_.empty()) module_->GetAppServer()->FileDelete(logFile_);
        module_->Disconnect(true);
    });
}

}  // namespace velmora
