// The two ways to a new project on a project server: an empty database made by the server's creation job, or a
// database restored from a backup package. Either is in the server's project list from its registration on; a job
// that fails or is cancelled takes it out again and deletes its file.
#pragma once

#include <string>

#include "desktop/workbench/jobs/database_creation.h"
#include "desktop/workbench/server/workbench_routines.h"

namespace velmora {

struct NewProjectInputs {
    std::string serverName;  // as the caller gives it; normalised on start
    std::string projectName;
    std::string databaseName;
    std::string driverName;
    bool protect = false;  // with an administrator password
    std::string password;
    std::string confirmation;
};

// The field a failed start leaves the user in.
enum class NewProjectFocus { ProjectName, DatabaseName, Password };

class TProjectCreateJob : public IServiceJob {
public:
    explicit TProjectCreateJob(NewProjectInputs inputs);

    NewProjectInputs Inputs;
    DriverChoice Drivers;
    std::int32_t Counter = 0;  // of the default name

    std::string DefaultProjectName();
    bool LoadDrivers(TJobController& wizard);
    NewProjectFocus Focus() const { return focus_; }
    // The project as the server registered it.
    const std::string& ProjectGuid() const { return projectGuid_; }
    const std::string& ProjectName() const { return projectName_; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::Straight; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return module_; }
    std::int32_t Start(std::string& logFile) override;
    void Release() override;
    void Close() override;

private:
    TVelServerModule* module_ = nullptr;
    TJobController* wizard_ = nullptr;
    NewProjectFocus focus_ = NewProjectFocus::ProjectName;
    std::string projectGuid_;
    std::string projectName_;
    std::string logFile_;
};

struct ExtractInputs {
    std::string serverName;
    std::string backupFile;
    std::string projectName;
    std::string databaseName;
    std::string driverName;
};

class TProjectExtractJob : public IServiceJob {
public:
    explicit TProjectExtractJob(ExtractInputs inputs);

    ExtractInputs Inputs;
    DriverChoice Drivers;

    // Reads and checks the package's description and proposes the new project's name, database and driver; false
    // after a message, and the wizard is then not shown.
    bool LoadBackupFile(TJobController& wizard, const std::string& fileName);
    const BackupDescription& Description() const { return description_; }
    // Whether the database name follows the project's name: only when the backed-up file was named after its project.
    bool DatabaseFollowsName() const { return follows_; }
    // The drivers that can take the backup; when the backed-up project is still on the server, the name proposed
    // instead (with " (n)"), which has been told to the user, a database name that no project of the server uses,
    // and a new GUID.
    bool LoadDrivers(TJobController& wizard);
    NewProjectFocus Focus() const { return focus_; }
    const std::string& ProjectGuid() const { return projectGuid_; }
    const std::string& ProjectName() const { return projectName_; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::Extract; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return module_; }
    std::int32_t Start(std::string& logFile) override;
    void Release() override;
    void Close() override;

private:
    TVelServerModule* module_ = nullptr;
    TJobController* wizard_ = nullptr;
    BackupDescription description_;
    bool follows_ = false;
    NewProjectFocus focus_ = NewProjectFocus::ProjectName;
    std::string projectGuid_;
    std::string projectName_;
    std::string serverZip_;
    std::string logFile_;
};

// A name not yet used by a project of the list: the name itself, else with " (2)", " (3)" ... within 255 characters.
std::string DistinctProjectName(const std::string& name, const std::vector<std::string>& takenNames);

}  // namespace velmora
