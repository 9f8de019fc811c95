// The restore of a project from a backup package: the package's description is checked here, the package is
// uploaded and the server's restore job replaces the project's database, with the project locked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "desktop/workbench/jobs/job_controller.h"
#include "desktop/workbench/server/workbench_routines.h"
#include "server/interfaces/database.h"

namespace velmora {

struct ProjectRestoreInputs {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
    std::string backupFile;
    std::string comment;
    // Offers the project's changed editor pages for saving before the restore ends the session; false stops it.
    std::function<bool()> closeQuery;
};

// Reads a backup package's description for a restore: true when it is a backup of the wanted type; the text is what
// the wizard shows about the file either way.
bool CheckBackupPackage(const std::string& file, int wantedType, BackupDescription& description, int& type,
                        std::string& text);

// What a restore finds of the database it is to replace. Only a database that is not there may be replaced unasked;
// one that is there but cannot be opened is asked about, and one that opened is asked about and needs a login.
struct RestoreTarget {
    enum class Existing { Missing, Unopenable, Present };
    Existing existing = Existing::Present;
    // The database's type and the servers' verdict on the drivers; a database that did not answer is taken as
    // the backup's type and compatible.
    std::int32_t type = -1;
    std::string driver;
    bool compatible = true;
};
// Leaves the database connected when it is present.
RestoreTarget ExamineRestoreTarget(TVelServerModule& module, int backupType, const std::string& backupDriver);

// A warning that the restore goes on only on Yes; No is the default.
bool AskToGoOnWithRestore(TJobController& wizard, const std::string& question);

// Locks the database for the restore under the reason; a failure is shown with the format, which takes the error.
bool LockForRestore(TJobController& wizard, IVelDatabase& database, const std::string& reason,
                    std::string_view failureFormat);

class TProjectRestoreJob : public IServiceJob {
public:
    explicit TProjectRestoreJob(ProjectRestoreInputs inputs, TVelServerModule* module = nullptr);

    ProjectRestoreInputs Inputs;

    // Reads the chosen file's description. True when it is a project backup; the text is what the wizard shows
    // about the file either way.
    bool CheckBackupFile(std::string& text);
    bool FileChecked() const { return checked_; }
    // The last Prepare stopped at the chosen file itself (unchecked, of another type, driver or database), so the
    // form sends the user back to its name.
    bool FileRefused() const { return fileRefused_; }
    const BackupDescription& Description() const { return description_; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::Restore; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return module_; }
    std::int32_t Start(std::string& logFile) override;
    void Release() override;
    void Close() override;

private:
    bool RefuseFile() {
        fileRefused_ = true;
        return false;
    }
    TVelServerModule* module_;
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
