// The project list as one client sees it. It works on the server's database list and on its owner's database object.
#pragma once

#include <memory>

#include "platform/data/provider/remote_data_module.h"
#include "server/interfaces/project_list.h"
#include "server/projecthub/projects/database_list.h"

namespace velmora {

struct Hub;
class TAppServer;

// Takes a project out of the list, when it is there, in the name of the client. Never throws.
void DropProjectEntry(Hub& hub, std::int32_t clientId, const std::string& guid);

class TVelProjectList : public IVelProjectList, public TRemoteDataModule {
public:
    TVelProjectList(Hub& hub, std::shared_ptr<TAppServer> owner);
    ~TVelProjectList() override;

    TAppServer& Owner() const { return *owner_; }
    std::shared_ptr<IVelAppServer> Server() override;
    void SetServer(const std::shared_ptr<IVelAppServer>& /*value*/) override {}  // a client cannot act as another

    std::string GetProjectList(std::int32_t attributes) override;
    std::string GetProjectInfo(const std::string& projectGuid) override;
    void SetProjectInfo(const std::string& projectGuid, const std::string& projectInfo) override;
    void Open(const std::string& projectGuid) override;
    void Close() override;

    void AddFile(const std::string& fileName, Out<std::string> projectName, Out<std::string> projectGuid) override;
    void Remove(const std::string& projectGuid, bool deleteFile) override;
    void Rename(const std::string& projectGuid, const std::string& newName) override;
    void AddNew(const std::string& driverName, const std::string& databaseName, const std::string& params,
                bool addLocked, std::string& projectName, std::string& projectGuid) override;

private:
    DatabaseListEntry TestProjectFile(const std::string& fileName);
    DatabaseListEntry RegisterFile(const DatabaseListEntry& tested, bool onTrial);
    DatabaseListEntry RegisterNew(const DatabaseListEntry& wanted);
    void SaveAndAnnounce();

    Hub& hub_;
    TVelDatabaseList& list_;
    const std::shared_ptr<TAppServer> owner_;
    const std::int32_t clientId_;
};

}  // namespace velmora
