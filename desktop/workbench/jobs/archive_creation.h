// A new archive database for a node: the node's project server creates it as a job, and once it exists the archive
// is registered in the project for the node.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/workbench/jobs/database_creation.h"

namespace velmora {

struct NewArchiveInputs {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
    std::string nodeName;
    std::string nodeHost;  // the node's project server
    std::int32_t nodeId = 0;
    std::string archiveName;
    std::string databaseName;
    std::string driverName;
};

enum class NewArchiveFocus { ArchiveName, DatabaseName };

class TArchiveCreateJob : public IServiceJob {
public:
    explicit TArchiveCreateJob(NewArchiveInputs inputs);

    NewArchiveInputs Inputs;
    DriverChoice Drivers;
    std::int32_t Counter = 0;

    std::string DefaultArchiveName();
    bool LoadDrivers(TJobController& wizard);
    NewArchiveFocus Focus() const { return focus_; }
    std::int32_t ArchiveId() const { return archiveId_; }
    const std::string& ArchiveGuid() const { return archiveGuid_; }

    const JobTexts& Texts() const override;
    ProgressRule Rule() const override { return ProgressRule::Straight; }
    bool Prepare(TJobController& wizard) override;
    TVelServerModule* Module() override { return archive_; }
    std::int32_t Start(std::string& logFile) override;
    bool Finish(TJobController& wizard) override;
    void Release() override;
    void Close() override;

private:
    bool CheckProject(TJobController& wizard);
    bool OpenNewArchive(TJobController& wizard);

    TVelServerModule* project_ = nullptr;
    TVelServerModule* archive_ = nullptr;
    NewArchiveFocus focus_ = NewArchiveFocus::ArchiveName;
    bool open_ = false;
    bool locked_ = false;
    std::string archiveGuid_;
    std::int32_t archiveId_ = 0;
    std::string logFile_;
};

}  // namespace velmora
