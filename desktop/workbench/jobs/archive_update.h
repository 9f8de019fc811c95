// The version update of an archive database, on its node's project server, with the archive locked; the project's
// server gives the login.
#pragma once

#include <string>
#include <vector>

#include "desktop/workbench/jobs/archive_database.h"

namespace velmora {

struct ArchiveUpdateInputs {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
    ArchiveTarget archive;
    std::string toVersion;
};

class TArchiveUpdateJob : public IServiceJob {
public:
    explicit TArchiveUpdateJob(ArchiveUpdateInputs inputs, TVelServerModule* projectModule = nullptr,
                               TVelServerModule* archiveModule = nullptr);

    ArchiveUpdateInputs Inputs;

    // Once per wizard, through a connection closed right after; false after a message. An empty list has been told
    // to the user as "no update needed".
    bool LoadUpdateList(TJobController& wizard);
    bool ListLoaded() const { return listLoaded_; }
    const std::string& CurrentVersion() const { return currentVersion_; }
    const std::vector<std::string>& Versions() const { return versions_; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::Straight; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return archive_; }
    std::int32_t Start(std::string& logFile) override;
    void Release() override;
    void Close() override;

private:
    TVelServerModule* project_;
    TVelServerModule* archive_;
    bool listLoaded_ = false;
    bool locked_ = false;
    std::string currentVersion_;
    std::vector<std::string> versions_;
    std::string logFile_;
};

}  // namespace velmora
