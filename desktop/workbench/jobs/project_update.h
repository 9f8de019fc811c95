// The version update of a project database: the server lists the versions it can bring the project to and runs its
// update scripts as a job, with the project locked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/workbench/jobs/job_controller.h"

namespace velmora {

struct ProjectUpdateInputs {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
    std::string toVersion;
    // Offers the project's changed editor pages for saving before the update ends the session; false stops it.
    std::function<bool()> closeQuery;
};

class TProjectUpdateJob : public IServiceJob {
public:
    explicit TProjectUpdateJob(ProjectUpdateInputs inputs, TVelServerModule* module = nullptr);

    ProjectUpdateInputs Inputs;

    // Once per wizard: the current version and those available; false after a message. An empty list has been
    // told to the user as "no update needed".
    bool LoadUpdateList(TJobController& wizard);
    bool ListLoaded() const { return listLoaded_; }
    const std::string& CurrentVersion() const { return currentVersion_; }
    const std::vector<std::string>& Versions() const { return versions_; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::Straight; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return module_; }
    std::int32_t Start(std::string& logFile) override;
    void Release() override;
    void Close() override;

private:
    TVelServerModule* module_;
    bool listLoaded_ = false;
    bool locked_ = false;
    // Set once the update ended the user's session; closing the wizard before that leaves the session alone.
    bool sessionTaken_ = false;
    std::string currentVersion_;
    std::vector<std::string> versions_;
    std::string logFile_;
};

}  // namespace velmora
