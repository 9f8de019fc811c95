// What the wizards that make a new database share: the server's drivers with their file filters, the database name
// that follows the object's name and the driver's extension, the default-name counters, the registration of a new
// project and the question about a file that lies under the new database's name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/workbench/jobs/job_controller.h"

namespace velmora {

class IVelDatabase;

struct DriverEntry {
    std::string name;
    std::string filter;  // a description, "|" and the driver's file patterns
};

// The drivers of one server, in the server's order; loaded once.
struct DriverChoice {
    bool loaded = false;
    std::vector<DriverEntry> drivers;

    // Only the drivers that can take a backup of `backupDriver`, when it is given. False after a message about the
    // connection; a failure after it leaves the list empty.
    bool Load(TJobController& wizard, TVelServerModule& server, std::string_view minimumVersion,
              const std::string& connectFailureFormat, const std::string& serverShown,
              const std::string* backupDriver = nullptr);
    int IndexOf(std::string_view name) const;  // case-insensitive; -1 when absent
    // The first driver whose patterns hold the file's extension; -1 when none.
    int IndexForFile(std::string_view fileName) const;
};

// The extension of a driver's first file pattern, such as ".fdb"; empty when the filter has none.
std::string DriverExtension(std::string_view filter);
// The database name's folder and extension around the object's name made valid for a file.
std::string DatabaseNameAfter(std::string_view databaseName, std::string_view objectName);
std::string DatabaseNameWithExtension(std::string_view databaseName, std::string_view extension);

// "127.0.0.1" for a name of this computer, as a new project's server is stored; other names as they are.
std::string ConnectName(const std::string& shownOrTyped);

// The counters of the default names, under the workbench's settings: section NewProject value ProjectCount, section
// NewArchive value ArchiveCount.
std::int32_t NextDefaultNumber(std::string_view section, std::string_view value);
void SaveDefaultNumber(std::string_view section, std::string_view value, std::int32_t number);

enum class ExistingFile { None, Replace, Keep };
// Connects to the new database to learn whether a file lies under its name. Only a database that is reported as not
// found counts as absent; one that is there, also one that cannot be opened, is asked about. `connected` tells
// whether the probe left a connection, which the caller drops before the job.
ExistingFile AskAboutExistingFile(TJobController& wizard, IVelDatabase& database, const std::string& question,
                                  bool& connected);

inline constexpr const char* kFileNameCharacters = "\\ / [ ] : | < > + = ; , ? * \"";

// Registers a new project on the server and gives it the shared attribute when the server is another computer;
// the server may change the name and the GUID. False after a message; `focusDatabase` then tells which field to
// correct.
bool RegisterNewProject(TJobController& wizard, TVelServerModule& module, const std::string& serverName,
                        const std::string& driverName, const std::string& databaseName, std::string& projectName,
                        std::string& projectGuid, bool& focusDatabase);

}  // namespace velmora
