// The restore of an archive database from a backup package: the package is checked here, uploaded to the archive's
// node and restored there by the node's server, with the archive locked. The project's server gives the login.
#pragma once

#include <string>

#include "desktop/workbench/jobs/archive_database.h"
#include "desktop/workbench/server/workbench_routines.h"

namespace velmora {

struct ArchiveRestoreInputs {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
    ArchiveTarget archive;
    std::string backupFile;
    std::string comment;
};

class TArchiveRestoreJob : public IServiceJob {
public:
    explicit TArchiveRestoreJob(ArchiveRestoreInputs inputs, TVelServerModule* projectModule = nullptr,
                                TVelServerModule* archiveModule = nullptr);

    ArchiveRestoreInputs Inputs;

    // As the project restore's check, for an archive's package.
    bool CheckBackupFile(std::string& text);
    bool FileChecked() const { return checked_; }
    // The last Prepare stopped at the chosen file itself (unchecked, of another type, driver or database), so the
    // form sends the user back to its name.
    bool FileRefused() const { return fileRefused_; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::Restore; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return archive_; }
    std::int32_t Start(std::string& logFile) override;
    void Release() override;
    void Close() override;

private:
    bool RefuseFile() {
        fileRefused_ = true;
        return false;
    }
    bool Examine(TJobController& wizard);

    TVelServerModule* project_;
    TVelServerModule* archive_;
    TJobController* wizard_ = nullptr;
    BackupDescription description_;
    int backupType_ = -1;
    bool checked_ = false;
    bool fileRefused_ = false;
    bool locked_ = false;
    std::string serverZipFile_;
    std::string logFile_;
};

}  // namespace velmora
