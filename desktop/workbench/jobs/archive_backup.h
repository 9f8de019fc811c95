// The backup of one archive database of a project. The archive is served by the project server on its node, which
// is reached at the node's first address; the project's own server is used for the login.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/workbench/jobs/project_backup.h"

namespace velmora {

struct ArchiveBackupInputs {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
    std::int32_t archiveId = 0;
    std::string nodeName;
    std::string nodeAddress;
    std::string archiveName;
    std::string archiveGuid;
    std::string driverName;
    std::string databaseName;
    std::string params;
    std::string backupFile;
    bool confirmOverwrite = false;
    std::string comment;
    UnattendedLogin login;  // unattended only
    std::string outputDir;  // of the command line, else empty
};

class TArchiveBackupJob : public IServiceJob {
public:
    explicit TArchiveBackupJob(ArchiveBackupInputs inputs, TVelServerModule* projectModule = nullptr,
                               TVelServerModule* archiveModule = nullptr);

    ArchiveBackupInputs Inputs;

    std::string DefaultFileName() const;
    // Unattended: the project's name, then the archive's and its node's records, from the project; false after a
    // message.
    bool FetchArchive(TJobController& wizard);
    const std::string& BackupFileName() const { return fileName_; }
    const std::string& ServerFile() const { return zipFile_; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::ArchiveBackup; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return archive_; }
    std::int32_t Start(std::string& logFile) override;
    bool Finish(TJobController& wizard) override;
    void Release() override;
    void Close() override;

private:
    bool OpenArchive(TJobController& wizard);

    TVelServerModule* project_;
    TVelServerModule* archive_;
    bool archiveOpen_ = false;
    std::string fileName_;
    std::string zipFile_;
    std::string logFile_;
};

}  // namespace velmora
