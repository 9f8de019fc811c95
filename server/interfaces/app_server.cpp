#include "server/interfaces/app_server.h"

#include "platform/data/provider/app_server_proxy.h"

namespace velmora {
namespace {

using I = IVelAppServer;

// clang-format off
using Methods = MethodList<
    Method<303, &I::ClientID>,
    Method<302, &I::ClientName>,
    Method<302 + kPropertyPut, &I::SetClientName>,
    Method<301, &I::ProjectList>,
    Method<305, &I::GetLocation>,
    Method<306, &I::GetLogFileName>,
    Method<307, &I::GetState, CallStyle::Probe>,
    Method<308, &I::GetVersionStr>,
    Method<309, &I::RegisterCallback>,
    Method<310, &I::UnregisterCallback>,
    Method<311, &I::ActiveDatabase>,
    Method<312, &I::OpenDatabase>,
    Method<313, &I::CloseDatabase, CallStyle::Long>,
    Method<314, &I::GetProjectsDir>,
    Method<315, &I::GetDriverList>,
    Method<316, &I::GetDriverFilter>,
    Method<317, &I::Broadcast>,
    Method<318, &I::GetClientList>,
    Method<319, &I::GetClientInfo>,
    Method<320, &I::GetClientCount>,
    Method<321, &I::GetClientsInfo>,
    Method<322, &I::FileCreate>,
    Method<323, &I::FileCreateTmp>,
    Method<324, &I::FileOpen>,
    Method<325, &I::FileRead>,
    Method<326, &I::FileWrite>,
    Method<327, &I::FileClose>,
    Method<328, &I::FileSeek>,
    Method<329, &I::FileDelete>,
    Method<304, &I::FileSize>,
    Method<330, &I::FileExists>,
    Method<331, &I::GetCompatibleDriver>,
    Method<332, &I::GetCompatibilityTest>,
    Method<333, &I::TestDatabase>>;
// clang-format on

class VelAppServerProxy final : public AppServerProxy<I, Methods> {
    std::int32_t ClientID() override { return Call<&I::ClientID>(); }
    std::string ClientName() override { return Call<&I::ClientName>(); }
    void SetClientName(const std::string& value) override { Call<&I::SetClientName>(value); }
    std::shared_ptr<IVelProjectList> ProjectList() override { return Call<&I::ProjectList>(); }
    std::string GetLocation() override { return Call<&I::GetLocation>(); }
    std::string GetLogFileName() override { return Call<&I::GetLogFileName>(); }
    VELSERVERSTATE GetState() override { return Call<&I::GetState>(); }
    VELSERVERSTATE AwaitState() override { return CallAs<&I::GetState>(CallStyle::Normal); }
    std::string GetVersionStr(const std::string& key) override { return Call<&I::GetVersionStr>(key); }
    void RegisterCallback(std::int32_t callbackId, const std::shared_ptr<IVelServerCallback>& callback) override {
        Call<&I::RegisterCallback>(callbackId, callback);
    }
    void UnregisterCallback(std::int32_t callbackId) override { Call<&I::UnregisterCallback>(callbackId); }
    std::shared_ptr<IVelDatabase> ActiveDatabase() override { return Call<&I::ActiveDatabase>(); }
    void OpenDatabase(std::int32_t databaseType, const std::string& driverName, const std::string& databaseName,
                      const std::string& params, std::int32_t attributes, std::string& projectName,
                      std::string& databaseGuid) override {
        Call<&I::OpenDatabase>(databaseType, driverName, databaseName, params, attributes, projectName, databaseGuid);
    }
    void CloseDatabase() override { Call<&I::CloseDatabase>(); }
    std::string GetProjectsDir() override { return Call<&I::GetProjectsDir>(); }
    std::string GetDriverList() override { return Call<&I::GetDriverList>(); }
    std::string GetDriverFilter(const std::string& driverName) override {
        return Call<&I::GetDriverFilter>(driverName);
    }
    void Broadcast(std::int32_t clientId, std::int32_t msg, std::int32_t wParam, std::int32_t lParam,
                   const std::string& sParam) override {
        Call<&I::Broadcast>(clientId, msg, wParam, lParam, sParam);
    }
    std::string GetClientList() override { return Call<&I::GetClientList>(); }
    std::string GetClientInfo(std::int32_t clientId) override { return Call<&I::GetClientInfo>(clientId); }
    std::int32_t GetClientCount(bool includeAgents) override { return Call<&I::GetClientCount>(includeAgents); }
    std::string GetClientsInfo() override { return Call<&I::GetClientsInfo>(); }
    std::int32_t FileCreate(const std::string& fileName) override { return Call<&I::FileCreate>(fileName); }
    std::int32_t FileCreateTmp(const std::string& prefix, Out<std::string> fileName) override {
        return Call<&I::FileCreateTmp>(prefix, fileName);
    }
    std::int32_t FileOpen(const std::string& fileName) override { return Call<&I::FileOpen>(fileName); }
    std::int32_t FileRead(std::int32_t fileId, Out<Bytes> buffer, std::int32_t bytesToRead) override {
        return Call<&I::FileRead>(fileId, buffer, bytesToRead);
    }
    std::int32_t FileWrite(std::int32_t fileId, const Bytes& buffer, std::int32_t bytesToWrite) override {
        return Call<&I::FileWrite>(fileId, buffer, bytesToWrite);
    }
    void FileClose(std::int32_t fileId) override { Call<&I::FileClose>(fileId); }
    std::int32_t FileSeek(std::int32_t fileId, std::int32_t offset, std::int32_t origin) override {
        return Call<&I::FileSeek>(fileId, offset, origin);
    }
    bool FileDelete(const std::string& fileName) override { return Call<&I::FileDelete>(fileName); }
    std::int32_t FileSize(std::int32_t fileId, Out<std::int32_t> sizeHigh) override {
        return Call<&I::FileSize>(fileId, sizeHigh);
    }
    bool FileExists(const std::string& fileName, Out<std::int32_t> sizeHigh, Out<std::int32_t> sizeLow) override {
        return Call<&I::FileExists>(fileName, sizeHigh, sizeLow);
    }
    std::string GetCompatibleDriver(const std::string& driverName) override {
        return Call<&I::GetCompatibleDriver>(driverName);
    }
    bool GetCompatibilityTest(const std::string& driverName1, const std::string& driverName2) override {
        return Call<&I::GetCompatibilityTest>(driverName1, driverName2);
    }
    void TestDatabase(const std::string& databaseName, Out<std::string> driverName, Out<std::string> params,
                      Out<std::int32_t> databaseType, Out<std::string> databaseGuid) override {
        Call<&I::TestDatabase>(databaseName, driverName, params, databaseType, databaseGuid);
    }
};

}  // namespace

const InterfaceInfo& IVelAppServer::Interface() {
    return VelAppServerProxy::Describe<VelAppServerProxy>("{FABAEB9C-E948-4708-AF49-DEA474028F75}");
}

}  // namespace velmora
