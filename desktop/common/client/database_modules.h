// Connections that open one project or one archive, after checking that the database is what the client takes it for.
// An empty required version asks for none. A failure leaves the module disconnected.
#pragma once

#include <string>
#include <string_view>

#include "desktop/common/client/client_data_module.h"

namespace velmora {

class TVelProjectDataModule : public TVelClientDataModule {
public:
    using TVelClientDataModule::TVelClientDataModule;

    std::string ProjectGUID;

    void OpenProject(std::string_view requiredDatabaseVersion = {}, std::string_view requiredServerVersion = {});

private:
    void CheckProject(std::string_view requiredVersion);
};

class TVelArchiveDataModule : public TVelClientDataModule {
public:
    using TVelClientDataModule::TVelClientDataModule;

    std::string ProjectGUID;  // empty for an archive of any project
    std::string ArchiveName;  // the server may change this and the GUID
    std::string ArchiveGUID;
    std::string DriverName;
    std::string DatabaseName;
    std::string Params;

    void OpenArchive(std::string_view requiredDatabaseVersion = {}, std::string_view requiredServerVersion = {});

private:
    void CheckArchive(std::string_view requiredVersion);
};

}  // namespace velmora
