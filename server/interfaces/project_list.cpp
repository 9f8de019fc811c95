#include "server/interfaces/project_list.h"

#include "platform/data/provider/app_server_proxy.h"
#include "server/interfaces/app_server.h"

namespace velmora {
namespace {

using I = IVelProjectList;

// clang-format off
using Methods = MethodList<
    Method<302, &I::Server>,
    Method<302 + kPropertyPut, &I::SetServer>,
    Method<301, &I::GetProjectList>,
    Method<311, &I::GetProjectInfo>,
    Method<312, &I::SetProjectInfo>,
    Method<303, &I::Open>,
    Method<305, &I::Close, CallStyle::Long>,
    Method<304, &I::AddFile>,
    Method<306, &I::Remove>,
    Method<307, &I::Rename>,
    Method<308, &I::AddNew>>;
// clang-format on

class VelProjectListProxy final : public AppServerProxy<I, Methods> {
    std::shared_ptr<IVelAppServer> Server() override { return Call<&I::Server>(); }
    void SetServer(const std::shared_ptr<IVelAppServer>& value) override { Call<&I::SetServer>(value); }
    std::string GetProjectList(std::int32_t attributes) override { return Call<&I::GetProjectList>(attributes); }
    std::string GetProjectInfo(const std::string& projectGuid) override {
        return Call<&I::GetProjectInfo>(projectGuid);
    }
    void SetProjectInfo(const std::string& projectGuid, const std::string& projectInfo) override {
        Call<&I::SetProjectInfo>(projectGuid, projectInfo);
    }
    void Open(const std::string& projectGuid) override { Call<&I::Open>(projectGuid); }
    void Close() override { Call<&I::Close>(); }
    void AddFile(const std::string& fileName, Out<std::string> projectName, Out<std::string> projectGuid) override {
        Call<&I::AddFile>(fileName, projectName, projectGuid);
    }
    void Remove(const std::string& projectGuid, bool deleteFile) override { Call<&I::Remove>(projectGuid, deleteFile); }
    void Rename(const std::string& projectGuid, const std::string& newName) override {
        Call<&I::Rename>(projectGuid, newName);
    }
    void AddNew(const std::string& driverName, const std::string& databaseName, const std::string& params,
                bool addLocked, std::string& projectName, std::string& projectGuid) override {
        Call<&I::AddNew>(driverName, databaseName, params, addLocked, projectName, projectGuid);
    }
};

}  // namespace

const InterfaceInfo& IVelProjectList::Interface() {
    return VelProjectListProxy::Describe<VelProjectListProxy>("{612687E4-05EC-40DA-971C-6A4DBE177B4A}");
}

}  // namespace velmora
