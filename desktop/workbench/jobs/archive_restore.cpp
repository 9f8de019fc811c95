#include "desktop/workbench/jobs/archive_restore.h"

#include <filesystem>

#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/jobs/project_restore.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/remote/errors.h"

namespace velmora {
namespace {

constexpr int kArchiveBackup = 2;

using Existing = RestoreTarget::Existing;

}  // namespace

TArchiveRestoreJob::TArchiveRestoreJob(ArchiveRestoreInputs inputs, TVelServerModule* projectModule,
                                       TVelServerModule* archiveModule)
    : Inputs{std::move(inputs)}, project_{projectModule}, archive_{archiveModule} {}

const JobTexts& TArchiveRestoreJob::Texts() const {
    static const JobTexts texts{
        .caption = "Восстановление архива"_cp,
        .failureFormat = "Не удается выполнить восстановление:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить восстановление?"_cp,
        .cancelling = "Отмена восстановления..."_cp,
        .connectionLost = "Восстановление не выполнено из-за разрыва связи с сервером проектов."_cp,
        .logPrefix = "rst",
    };
    return texts;
}

bool TArchiveRestoreJob::CheckBackupFile(std::string& text) {
    checked_ = CheckBackupPackage(Inputs.backupFile, kArchiveBackup, description_, backupType_, text);
    return checked_;
}

bool TArchiveRestoreJob::Prepare(TJobController& wizard) {
    wizard_ = &wizard;
    fileRefused_ = false;
    if (!checked_) {
        wizard.Message({.text = "Выберите файл резервной копии."_cp, .icon = TMessageIcon::Warning});
        return RefuseFile();
    }
    if (project_ == nullptr) project_ = &ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    if (!ConnectForJob(wizard, *project_, "4.0.2") || !OpenProjectForJob(wizard, *project_, Inputs.projectName)) {
        return false;
    }
    const ArchiveTarget& archive = Inputs.archive;
    if (archive_ == nullptr) archive_ = &ServerModuleList().FindOrCreate(archive.nodeAddress, archive.archiveGuid);
    archive_->Disconnect(true);
    if (!ConnectNodeForJob(wizard, *archive_, archive.nodeName)) return false;
    LogInOnProjectForArchive(*archive_, *project_);
    if (!OpenArchiveForJob(wizard, *archive_, archive, false)) return false;
    if (!Examine(wizard)) {
        CloseArchiveQuietly(*archive_);
        return false;
    }
    return true;
}

// The checks of the archive database that is there, the questions and the lock; the caller closes the database
// when it is false.
bool TArchiveRestoreJob::Examine(TJobController& wizard) {
    const auto database = archive_->GetDatabase();
    const RestoreTarget target = ExamineRestoreTarget(*archive_, backupType_, description_.driverName);
    if (target.type != backupType_) {
        wizard.Message({.text = Format("Тип базы данных из резервной копии (%s) не совместим с типом базы данных "
                                       "проекта (%s)."_cp,
                                       std::to_string(backupType_), std::to_string(target.type)),
                        .icon = TMessageIcon::Error});
        return RefuseFile();
    }
    if (!target.compatible) {
        wizard.Message({.text = Format("Драйвер базы данных из резервной копии (%s) не совместим с драйвером базы "
                                       "данных архива (%s)."_cp,
                                       description_.driverName, target.driver),
                        .icon = TMessageIcon::Error});
        return RefuseFile();
    }
    if (Inputs.archive.archiveGuid != description_.databaseGuid &&
        !AskToGoOnWithRestore(
            wizard, Format("ВНИМАНИЕ! Выбранный файл содержит резервную копию другого архива с именем \"%s\".\r\rВы "
                           "действительно хотите использовать ее для восстановления?"_cp,
                           description_.projectName))) {
        return RefuseFile();
    }
    if (target.existing != Existing::Missing) {
        if (!AskToGoOnWithRestore(
                wizard,
                "ВНИМАНИЕ! База данных архива уже существует. Все существующие данные будут потеряны.\r\rПеред "
                "началом восстановления настоятельно рекомендуется создать резервную копию существующего "
                "архива.\r\rПродолжить восстановление?"_cp)) {
            return false;
        }
        // An archive that cannot be opened cannot be checked either; replacing it still takes the archive right.
        if (!LoginForJob(wizard, *project_, {}, kArchiveRight)) return false;
        if (target.existing == Existing::Present) {
            try {
                database->Disconnect(true);
            } catch (const std::exception& error) {
                wizard.JobFailed(Format(Texts().failureFormat, std::string{error.what()}), false);
                return false;
            }
        }
    }
    if (!LockForRestore(wizard, *database, "Восстановление архива из резервной копии"_cp,
                        "Не удается заблокировать архив:\r\r%s."_cp)) {
        return false;
    }
    locked_ = true;
    return true;
}

std::int32_t TArchiveRestoreJob::Start(std::string& logFile) {
    TJobController& wizard = *wizard_;
    wizard.SetProgressText("Загрузка файла резервной копии..."_cp);
    serverZipFile_ = UploadPackage(wizard, *archive_, ProgressRule::Restore, Inputs.backupFile);
    const auto database = archive_->GetDatabase();
    database->SetUserName(project_->GetJournalUserName());
    logFile_.clear();
    const std::int32_t cancelId = database->Restore(Inputs.comment, {}, serverZipFile_, logFile_);
    logFile = logFile_;
    return cancelId;
}

void TArchiveRestoreJob::Release() {
    if (archive_ == nullptr || !archive_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (locked_) archive_->GetDatabase()->UnlockDatabase();
        locked_ = false;
        archive_->GetDatabase()->Disconnect(true);
        archive_->CloseDatabase();
        if (!serverZipFile_.empty()) archive_->GetAppServer()->FileDelete(serverZipFile_);
    });
}

void TArchiveRestoreJob::Close() {
    if (archive_ == nullptr || !archive_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (!logFile_.empty()) archive_->GetAppServer()->FileDelete(logFile_);
        archive_->Disconnect(true);
    });
}

}  // namespace velmora
