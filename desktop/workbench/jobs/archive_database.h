// The steps that the archive wizards share: an archive database lives on its node's project server, which is reached
// at the node's first address, while the project's own server holds the project and the login.
#pragma once

#include <string>

#include "desktop/workbench/jobs/job_controller.h"

namespace velmora {

// An archive as its record in the project names it.
struct ArchiveTarget {
    std::string nodeName;
    std::string nodeAddress;
    std::string archiveName;
    std::string archiveGuid;
    std::string driverName;
    std::string databaseName;
    std::string params;
};

inline constexpr std::int32_t kArchiveRight = 4;  // of UserGrantMask1
inline constexpr const char* kNodeServerVersion = "4.0.7.360";

// Each is false after it has said why through the controller.
bool ConnectNodeForJob(TJobController& wizard, TVelServerModule& module, const std::string& nodeName);
// Opens the archive database on the node's server and, when asked, connects to it; a failed connect closes it again.
bool OpenArchiveForJob(TJobController& wizard, TVelServerModule& module, const ArchiveTarget& archive, bool connect);
void CloseArchiveQuietly(TVelServerModule& module);
// Before an archive is made, replaced or updated: the project's `LogInForArchive`.
void LogInOnProjectForArchive(TVelServerModule& archive, const TVelServerModule& project);

}  // namespace velmora
