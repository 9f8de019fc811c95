// The dialogs and wizards of the workbench's windows that the branches' items and commands need. The window side
// installs each as it comes; a command whose hook is missing stays disabled or does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

class TProjectItem;

// A project as the choosers are opened on.
struct ProjectRef {
    std::string serverName;
    std::string projectGuid;
    std::string projectName;
};

// What the new-archive wizard is given.
struct NewArchiveRequest {
    ProjectRef project;
    std::int32_t nodeId = 0;
    std::string nodeAddress;
    std::string nodeName;
};

// What the archive import wizard is given.
struct ArchiveImportRequest {
    ProjectRef project;
    std::string params, databaseName, driverName, archiveGuid, archiveName, nodeAddress, nodeName;
};

enum class BrowseKind { Point, Program, Scheme, Event };

struct TreeBranchServices {
    // The dialog of one of the project's tables: CFG_TIME_ZONE, CFG_STATUS_BITS, CFG_SEVERITY or CFG_GRANTS.
    std::function<bool(std::string_view table, TProjectItem& project)> tableDialog;
    // The choosers of the project's objects; true with the chosen ID.
    std::function<bool(BrowseKind kind, const ProjectRef& project, std::int32_t& id)> browse;
    // The template chooser; true with the chosen template's SCHEME_ID.
    std::function<bool(const ProjectRef& project, std::int32_t& templateId)> chooseTemplate;
    // "Выбор сервера OPC Data Access" and "Выбор тега сервера OPC Data Access"; true with the text chosen.
    std::function<bool(std::string& server)> chooseOpcServer;
    std::function<bool(const std::string& server, std::string& tag)> chooseOpcTag;
    // The new-archive wizard: true when it made an archive, with the archive's ID.
    std::function<bool(const NewArchiveRequest& request, std::int32_t& archiveId)> newArchive;
    std::function<void(const ArchiveImportRequest& request)> importArchive;
};

TreeBranchServices& BranchServices();

}  // namespace velmora
