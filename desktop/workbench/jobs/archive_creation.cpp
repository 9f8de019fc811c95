#include "desktop/workbench/jobs/archive_creation.h"

#include "desktop/workbench/jobs/archive_database.h"
#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/collation.h"
#include "platform/base/exception_handler.h"
#include "platform/base/file_names.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {

TArchiveCreateJob::TArchiveCreateJob(NewArchiveInputs inputs) : Inputs{std::move(inputs)} {}

const JobTexts& TArchiveCreateJob::Texts() const {
    static const JobTexts texts{
        .caption = "Новый архив"_cp,
        .failureFormat = "Не удается создать новый архив:\r\r%s."_cp,
        .cancelQuestion = "Вы действительно хотите отменить создание архива?"_cp,
        .cancelling = "Отмена создания..."_cp,
        .connectionLost = "Архив не создан из-за разрыва соединения с сервером проектов."_cp,
        .logPrefix = "cre",
    };
    return texts;
}

std::string TArchiveCreateJob::DefaultArchiveName() {
    Counter = NextDefaultNumber("NewArchive", "ArchiveCount");
    return "Archive-" + std::to_string(Counter);
}

bool TArchiveCreateJob::LoadDrivers(TJobController& wizard) {
    return Drivers.Load(wizard, ServerModuleList().FindOrCreateServer(Inputs.nodeHost), kNodeServerVersion,
                        "Не удается соединиться с узлом \"%s\":\r\r%s."_cp, Inputs.nodeName);
}

bool TArchiveCreateJob::Prepare(TJobController& wizard) {
    Inputs.serverName = ConnectName(std::string{Trim(Inputs.serverName)});
    Inputs.projectName = std::string{TrimRight(Inputs.projectName)};
    Inputs.archiveName = std::string{TrimRight(Inputs.archiveName)};
    Inputs.databaseName = std::string{Trim(Inputs.databaseName)};
    archiveGuid_ = CreateGUIDText();  // every start makes a new archive
    focus_ = NewArchiveFocus::ArchiveName;
    if (!IsValidFileName(Inputs.archiveName)) {
        wizard.Message({.text = Format("Имя архива не может быть пустым, состоять только из пробелов, а также "
                                       "содержать следующие символы: %s."_cp,
                                       std::string{kFileNameCharacters}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    if (!CheckProject(wizard)) return false;
    // One archive module serves every start of this wizard on the node, so that a failed start leaves no connection
    // of its own behind; the archive's GUID goes with the database it opens.
    if (archive_ == nullptr || archive_->ServerName() != Inputs.nodeHost) {
        archive_ = &ServerModuleList().FindOrCreate(Inputs.nodeHost, archiveGuid_);
    }
    if (!ConnectNodeForJob(wizard, *archive_, Inputs.nodeName)) return false;
    LogInOnProjectForArchive(*archive_, *project_);
    return OpenNewArchive(wizard);
}

// The project's server must be reachable and the user allowed to number a new archive there before anything is made
// on the node.
bool TArchiveCreateJob::CheckProject(TJobController& wizard) {
    if (project_ == nullptr || project_->ServerName() != Inputs.serverName) {
        project_ = &ServerModuleList().FindOrCreate(Inputs.serverName, Inputs.projectGuid);
    }
    if (!ConnectForJob(wizard, *project_, "4.0.7.333") || !OpenProjectForJob(wizard, *project_, Inputs.projectName)) {
        return false;
    }
    const auto database = project_->GetDatabase();
    try {
        database->StartTransaction();
        struct Rollback {
            IVelDatabase& database;
            ~Rollback() {
                RunIgnoringExceptions([this] { database.Rollback(); });
            }
        } rollback{*database};
        TClientDataSet2& ids = project_->DataSet("PROC_NEW_ARCHIVE_ID");
        ids.Close();
        ids.Request.params.Set("RECORD_COUNT", 1);
        ids.Open();
        ids.Close();
    } catch (const std::exception& error) {
        wizard.JobFailed(Format(Texts().failureFormat, std::string{error.what()}), false);
        return false;
    }
    return true;
}

bool TArchiveCreateJob::OpenNewArchive(TJobController& wizard) {
    const auto refuse = [&](const std::string& text) {
        focus_ = NewArchiveFocus::DatabaseName;
        wizard.Message({.text = text + ".", .icon = TMessageIcon::Error});
        return false;
    };
    try {
        if (ExtractParentPath(Inputs.databaseName).empty()) {
            std::string folder = archive_->GetAppServer()->GetProjectsDir();
            if (!folder.empty() && folder.back() != '/') folder += '/';
            Inputs.databaseName = folder + Inputs.databaseName;
        }
        TClientDataSet2& archives = project_->DataSet("CFG_ARCHIVES");
        project_->RefreshDataSet(archives);
        for (archives.First(); !archives.Eof(); archives.Next()) {
            if (CompareText(archives.FieldByName("DATABASE_NAME").AsString(), Inputs.databaseName) != 0) continue;
            std::string nodeName;
            project_->GetNodeName(archives.FieldByName("NODE_ID").AsInteger(), nodeName);
            return refuse(Format("База данных архива \"%s\" уже используется архивом \"%s\" узла \"%s\""_cp,
                                 Inputs.databaseName, archives.FieldByName("ARCHIVE_NAME").AsString(), nodeName));
        }
        archive_->OpenDatabase(DB_TYPE_ARCHIVE, Inputs.driverName, Inputs.databaseName, {}, DB_ATTRIBUTE_NORMAL,
                               Inputs.archiveName, archiveGuid_);
        open_ = true;
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
    const auto database = archive_->GetDatabase();
    const auto close = [this] {
        CloseArchiveQuietly(*archive_);
        open_ = false;
    };
    try {
        database->LockDatabase("Создание архива"_cp);
        locked_ = true;
    } catch (const std::exception& error) {
        close();
        wizard.Message({.text = Format("Не удается заблокировать архив:\r\r%s."_cp, std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    }
    bool connected = false;
    switch (AskAboutExistingFile(wizard, *database,
                                 Format("База данных архива \"%s\" уже существует. Заменить?"_cp, Inputs.databaseName),
                                 connected)) {
        case ExistingFile::None: return true;
        case ExistingFile::Keep:
            if (connected) RunIgnoringExceptions([&] { database->Disconnect(true); });
            RunIgnoringExceptions([&] { database->UnlockDatabase(); });
            locked_ = false;
            close();
            focus_ = NewArchiveFocus::DatabaseName;
            return false;
        case ExistingFile::Replace:
            if (!connected) return true;
            try {
                database->Disconnect(true);
                return true;
            } catch (const std::exception& error) {
                close();
                wizard.JobFailed(Format(Texts().failureFormat, std::string{error.what()}), false);
                return false;
            }
    }
    return false;
}

std::int32_t TArchiveCreateJob::Start(std::string& logFile) {
    const auto database = archive_->GetDatabase();
    database->SetUserName(project_->GetJournalUserName());
    logFile_.clear();
    const std::int32_t cancelId = database->CreateDatabase({}, {}, logFile_);
    logFile = logFile_;
    SaveDefaultNumber("NewArchive", "ArchiveCount", Counter);
    return cancelId;
}

bool TArchiveCreateJob::Finish(TJobController& wizard) {
    RunIgnoringExceptions([this] {
        const auto database = archive_->GetDatabase();
        database->UnlockDatabase();
        locked_ = false;
        database->Disconnect(true);
        // The attach below closes this module's connection, so the job's log goes now.
        if (!logFile_.empty()) archive_->GetAppServer()->FileDelete(logFile_);
        logFile_.clear();
    });
    try {
        archiveId_ = project_->AttachArchive(Inputs.nodeId, Inputs.nodeName, {}, Inputs.databaseName, Inputs.driverName,
                                             archiveGuid_, Inputs.archiveName, Inputs.nodeHost);
    } catch (const std::exception& error) {
        // The database stays on the node: it was made, only the project does not know it.
        wizard.JobFailed(Format("Не удается подключить архив к узлу:\r\r%s."_cp, std::string{error.what()}), false);
        return false;
    }
    return true;
}

void TArchiveCreateJob::Release() {
    if (archive_ == nullptr || !archive_->IsConnected() || !open_) return;
    RunIgnoringExceptions([this] {
        const auto database = archive_->GetDatabase();
        if (locked_) database->UnlockDatabase();
        locked_ = false;
        database->Disconnect(true);
        archive_->CloseDatabase();
    });
    open_ = false;
}

void TArchiveCreateJob::Close() {
    if (archive_ == nullptr || !archive_->IsConnected()) return;
    RunIgnoringExceptions([this] {
        if (!logFile_.empty()) archive_->GetAppServer()->FileDelete(logFile_);
        archive_->Disconnect(true);
    });
}

}  // namespace velmora
