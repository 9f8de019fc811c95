#include "desktop/workbench/jobs/archive_backup.h"

#include "core/time/time_zone.h"
#include "desktop/workbench/jobs/archive_database.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/date_time.h"
#include "platform/base/exception.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

bool IsSilentAbort(const std::exception& error) {
    return dynamic_cast<const EAbort*>(&error) != nullptr;
}

// The row of the data set whose key field holds the value; throws with the text when there is none.
TClientDataSet2& RowOf(TVelServerModule& module, std::string_view table, std::string_view keyField, std::int32_t key,
                       const char* missing) {
    TClientDataSet2& records = module.DataSet(table);
    module.RefreshDataSet(records);
    if (!records.Locate(keyField, Variant{key})) throw Exception{missing};
    return records;
}

}  // namespace

TArchiveBackupJob::TArchiveBackupJob(ArchiveBackupInputs inputs, TVelServerModule* projectModule,
                                     TVelServerModule* archiveModule)
    : Inputs{std::move(inputs)}, project_{projectModule}, archive_{archiveModule} {}

const JobTexts& TArchiveBackupJob::Texts() const {
    static const JobTexts texts{
        .caption = "Резервное копирование архива"_cp,
        .failureFormat = "Не удается выполнить резервное копирование:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить резервное копирование?"_cp,
        .cancelling = "Отмена резервного копирования..."_cp,
        .connectionLost = "Резервное копирование не выполнено из-за разрыва соединения с сервером проектов."_cp,
        .logPrefix = "bkp",
    };
    return texts;
}

std::string TArchiveBackupJob::DefaultFileName() const {
    std::string stamp = FormatDateTime("yyyy_mm_dd_hhnn", DtGetLocalTime());
    if (UnattendedRun()) stamp += "_autobk";
    return MakeBackupFileName({}, Inputs.archiveName, stamp, ".zip", GetBackupDir(Inputs.outputDir));
}

bool TArchiveBackupJob::FetchArchive(TJobController& wizard) {
    if (!FetchProjectName(wizard, Inputs.serverName, Inputs.projectGuid, Inputs.projectName)) return false;
    if (project_ == nullptr) project_ = &ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    try {
        project_->ProjectName = Inputs.projectName;
        // Opening the project logs in: a protected project needs the command line's user already.
        if (UnattendedRun()) UseUnattendedLogin(*project_, Inputs.login);
        project_->OpenProject("4.0.0");
        TClientDataSet2& archives = RowOf(*project_, "CFG_ARCHIVES", "ARCHIVE_ID", Inputs.archiveId,
                                          "Архив не существует. Возможно, он удален другим пользователем"_cp);
        Inputs.archiveName = archives.FieldByName("ARCHIVE_NAME").AsString();
        Inputs.archiveGuid = archives.FieldByName("ARCHIVE_GUID").AsString();
        Inputs.driverName = archives.FieldByName("DRIVER_NAME").AsString();
        Inputs.databaseName = archives.FieldByName("DATABASE_NAME").AsString();
        Inputs.params = archives.FieldByName("PARAMS").AsString();
        const std::int32_t nodeId = archives.FieldByName("NODE_ID").AsInteger();
        TClientDataSet2& nodes = RowOf(*project_, "CFG_NODES", "NODE_ID", nodeId,
                                       "Узел архива не существует. Возможно, он удален другим пользователем"_cp);
        Inputs.nodeName = nodes.FieldByName("NODE_NAME").AsString();
        Inputs.nodeAddress = nodes.FieldByName("TCP_A1").AsString();
        return true;
    } catch (const std::exception& error) {
        wizard.Message({.text = Format("Не удается получить параметры архива %d из проекта \"%s\" на \"%s\":\r\r%s."_cp,
                                       Inputs.archiveId, Inputs.projectName, HostDisplayName(Inputs.serverName),
                                       std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
}

bool TArchiveBackupJob::Prepare(TJobController& wizard) {
    if (!CheckBackupFile(wizard, Inputs.backupFile, Inputs.confirmOverwrite, fileName_)) return false;
    if (project_ == nullptr) project_ = &ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    if (!ConnectForJob(wizard, *project_, "4.0.2") || !OpenProjectForJob(wizard, *project_, Inputs.projectName)) {
        return false;
    }
    if (!OpenArchive(wizard)) return false;
    if (!LoginForJob(wizard, *project_, Inputs.login, kArchiveRight) || !MakeBackupFolder(wizard, fileName_)) {
        CloseArchiveQuietly(*archive_);
        archiveOpen_ = false;
        return false;
    }
    return true;
}

bool TArchiveBackupJob::OpenArchive(TJobController& wizard) {
    if (archive_ == nullptr) archive_ = &ServerModuleList().FindOrCreate(Inputs.nodeAddress, Inputs.archiveGuid);
    const ArchiveTarget archive{.nodeName = Inputs.nodeName,
                                .nodeAddress = Inputs.nodeAddress,
                                .archiveName = Inputs.archiveName,
                                .archiveGuid = Inputs.archiveGuid,
                                .driverName = Inputs.driverName,
                                .databaseName = Inputs.databaseName,
                                .params = Inputs.params};
    if (!ConnectNodeForJob(wizard, *archive_, Inputs.nodeName) ||
        !OpenArchiveForJob(wizard, *archive_, archive, true)) {
        return false;
    }
    archiveOpen_ = true;
    try {
        archive_->CheckArchiveDatabase(Inputs.projectGuid, Inputs.archiveGuid, "4.0.1");
    } catch (const std::exception& error) {
        CloseArchiveQuietly(*archive_);
        archiveOpen_ = false;
        if (!IsSilentAbort(error)) {
            wizard.Message({.text = std::string{error.what()} + ".", .icon = TMessageIcon::Error});
        }
        return false;
    }
    return true;
}

std::int32_t TArchiveBackupJob::Start(std::string& logFile) {
    const auto database = archive_->GetDatabase();
    database->SetUserName(project_->GetJournalUserName());
    zipFile_.clear();
    logFile_.clear();
    const std::int32_t cancelId = database->Backup(Inputs.comment, zipFile_, logFile_);
    logFile = logFile_;
    if (UnattendedRun()) RunIgnoringExceptions([this] { RememberBackupFolder(fileName_); });
    return cancelId;
}

bool TArchiveBackupJob::Finish(TJobController& wizard) {
    if (!SaveBackupPackage(wizard, *archive_, Rule(), zipFile_, fileName_)) return false;
    if (UnattendedRun()) {
        ReportUnattendedSuccess(
            Format("Выполнено резервное копирование архива \"%s\" из проекта \"%s\" на \"%s\" в файл \"%s\"."_cp,
                   Inputs.archiveName, Inputs.projectName, HostDisplayName(Inputs.serverName), fileName_));
    }
    return true;
}

void TArchiveBackupJob::Release() {
    if (archive_ != nullptr && archive_->IsConnected()) {
        RunIgnoringExceptions([this] {
            if (!zipFile_.empty()) archive_->GetAppServer()->FileDelete(zipFile_);
            archive_->GetDatabase()->Disconnect(true);
            archive_->CloseDatabase();
        });
    }
    if (project_ != nullptr && project_->IsConnected()) {
        RunIgnoringExceptions([this] { project_->GetDatabase()->Disconnect(false); });
    }
}

void TArchiveBackupJob::Close() {
    if (archive_ != nullptr && archive_->IsConnected()) {
        RunIgnoringExceptions([this] {
            if (!logFile_.empty()) archive_->GetAppServer()->FileDelete(logFile_);
            archive_->Disconnect(true);
        });
    }
    if (UnattendedRun() && project_ != nullptr && project_->IsConnected()) {
        RunIgnoringExceptions([this] { project_->Disconnect(true); });
    }
}

}  // namespace velmora
