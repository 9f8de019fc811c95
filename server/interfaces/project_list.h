// The projects that a server knows: listing, registering, renaming, removing and opening them.
// A client gets it from IVelAppServer::ProjectList. Lists and descriptions are comma text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/data/provider/provider.h"
#include "server/interfaces/constants.h"

namespace velmora {

class IVelAppServer;

class IVelProjectList : public virtual IAppServer {
public:
    static const InterfaceInfo& Interface();

    // Set by the server itself.
    virtual std::shared_ptr<IVelAppServer> Server() = 0;
    virtual void SetServer(const std::shared_ptr<IVelAppServer>& value) = 0;

    // GUID=name of each project that the VELDBATTRIBUTES select.
    virtual std::string GetProjectList(std::int32_t attributes) = 0;
    virtual std::string GetProjectInfo(const std::string& projectGuid) = 0;
    virtual void SetProjectInfo(const std::string& projectGuid, const std::string& projectInfo) = 0;
    // Binds the server object's ActiveDatabase.
    virtual void Open(const std::string& projectGuid) = 0;
    virtual void Close() = 0;

    virtual void AddFile(const std::string& fileName, Out<std::string> projectName, Out<std::string> projectGuid) = 0;
    virtual void Remove(const std::string& projectGuid, bool deleteFile) = 0;
    virtual void Rename(const std::string& projectGuid, const std::string& newName) = 0;
    virtual void AddNew(const std::string& driverName, const std::string& databaseName, const std::string& params,
                        bool addLocked, std::string& projectName, std::string& projectGuid) = 0;
};

}  // namespace velmora
