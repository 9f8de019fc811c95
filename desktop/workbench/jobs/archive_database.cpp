#include "desktop/workbench/jobs/archive_database.h"

#include "desktop/workbench/jobs/project_backup.h"
#include "desktop/workbench/server/server_module.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {

bool ConnectNodeForJob(TJobController& wizard, TVelServerModule& module, const std::string& nodeName) {
    try {
        module.ConnectServer(kNodeServerVersion);
        return true;
    } catch (const std::exception& error) {
        wizard.Message(
            {.text = Format("Не удается соединиться с узлом \"%s\":\r\r%s."_cp, nodeName, std::string{error.what()}),
             .icon = TMessageIcon::Error});
        return false;
    }
}

bool OpenArchiveForJob(TJobController& wizard, TVelServerModule& module, const ArchiveTarget& archive, bool connect) {
    const auto refuse = [&](const std::exception& error) {
        wizard.Message({.text = Format("Не удается открыть архив \"%s\" на \"%s\":\r\r%s."_cp, archive.archiveName,
                                       archive.nodeName, std::string{error.what()}),
                        .icon = TMessageIcon::Error});
        return false;
    };
    try {
        module.OpenDatabase(DB_TYPE_ARCHIVE, archive.driverName, archive.databaseName, archive.params,
                            DB_ATTRIBUTE_NORMAL, archive.archiveName, archive.archiveGuid);
    } catch (const std::exception& error) {
        return refuse(error);
    }
    if (!connect) return true;
    try {
        module.GetDatabase()->Connect();
    } catch (const std::exception& error) {
        CloseArchiveQuietly(module);
        return refuse(error);
    }
    return true;
}

void CloseArchiveQuietly(TVelServerModule& module) {
    RunIgnoringExceptions([&] { module.CloseDatabase(); });
}

void LogInOnProjectForArchive(TVelServerModule& archive, const TVelServerModule& project) {
    project.LogInForArchive(archive);
}

}  // namespace velmora
