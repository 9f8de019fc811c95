// One archive wizard of a project's archive, as the project tree would open it:
// wizardhost backup|restore|update|import|new SERVER PROJECT_GUID ARCHIVE_ID|NODE_ID
#include <QApplication>
#include <iostream>
#include <string_view>

#include "desktop/workbench/jobs/archive_backup.h"
#include "desktop/workbench/jobs/archive_database.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "desktop/workbench/wizards/wizard_form.h"
#include "platform/os/cp1251.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    using namespace velmora;
    Application application{argc, argv, "wizardhost"};
    if (argc != 5) {
        std::cerr << "Usage: wizardhost backup|restore|update|import|new SERVER PROJECT_GUID ARCHIVE_ID|NODE_ID\n";
        return 2;
    }
    const std::string_view wizard = argv[1];
    const std::string server = argv[2], guid = argv[3];
    const std::int32_t id = std::stoi(argv[4]);
    TArchiveBackupJob lookup{{.serverName = server, .projectGuid = guid, .archiveId = id}};
    TJobController messages{lookup};
    if (wizard == "new") {
        std::string projectName;
        if (!FetchProjectName(messages, server, guid, projectName)) return 1;
        TVelServerModule& project = ServerModuleList().FindOrCreate(server, guid);
        project.OpenProject();
        std::string nodeName;
        project.GetNodeName(id, nodeName);
        std::int32_t archiveId = 0;
        return ExecuteArchiveCreateNew({.project = {server, guid, projectName},
                                        .nodeId = id,
                                        .nodeAddress = "127.0.0.1",
                                        .nodeName = nodeName},
                                       archiveId)
                   ? 0
                   : 1;
    }
    if (!lookup.FetchArchive(messages)) return 1;
    const ArchiveBackupInputs& found = lookup.Inputs;
    const ArchiveIdentity archive{.archiveId = id,
                                  .archiveName = found.archiveName,
                                  .archiveGuid = found.archiveGuid,
                                  .driverName = found.driverName,
                                  .databaseName = found.databaseName,
                                  .params = found.params,
                                  .nodeName = found.nodeName,
                                  .nodeAddress = found.nodeAddress};
    bool done = false;
    if (wizard == "backup") {
        done = ExecuteArchiveBackup(server, guid, found.projectName, archive);
    } else if (wizard == "restore") {
        done = ExecuteArchiveRestore(server, guid, found.projectName, archive);
    } else if (wizard == "update") {
        done = ExecuteArchiveUpdate(server, guid, found.projectName, archive);
    } else if (wizard == "import") {
        done = ExecuteArchiveImport({.project = {server, guid, found.projectName},
                                     .params = archive.params,
                                     .databaseName = archive.databaseName,
                                     .driverName = archive.driverName,
                                     .archiveGuid = archive.archiveGuid,
                                     .archiveName = archive.archiveName,
                                     .nodeAddress = archive.nodeAddress,
                                     .nodeName = archive.nodeName});
    }
    return done ? 0 : 1;
}
