// One client of the project server, from its first call until the last of its objects is released.
// Only that client's thread calls it; what other clients may see of it lies in the registry.
#pragma once

#include <memory>

#include "platform/data/provider/remote_data_module.h"
#include "server/interfaces/app_server.h"
#include "server/projecthub/clients/client_files.h"
#include "server/projecthub/clients/vel_database.h"

namespace velmora {

class TAppServer final : public IVelAppServer,
                         public TRemoteDataModule,
                         public std::enable_shared_from_this<TAppServer> {
public:
    TAppServer(Hub& hub, ClientOrigin origin);
    ~TAppServer() override;

    TVelDatabase& Database() { return database_; }

    std::int32_t ClientID() override { return clientId_; }
    std::string ClientName() override;
    void SetClientName(const std::string& given) override;
    std::shared_ptr<IVelProjectList> ProjectList() override;

    std::string GetLocation() override;
    std::string GetLogFileName() override;
    VELSERVERSTATE GetState() override { return VEL_SERVER_RUNNING; }
    std::string GetVersionStr(const std::string& key) override;
    void RegisterCallback(std::int32_t callbackId, const std::shared_ptr<IVelServerCallback>& callback) override;
    void UnregisterCallback(std::int32_t callbackId) override;

    std::shared_ptr<IVelDatabase> ActiveDatabase() override;
    void OpenDatabase(std::int32_t databaseType, const std::string& driverName, const std::string& databaseName,
                      const std::string& params, std::int32_t attributes, std::string& projectName,
                      std::string& databaseGuid) override;
    void CloseDatabase() override;

    std::string GetProjectsDir() override;
    std::string GetDriverList() override;
    std::string GetDriverFilter(const std::string& driverName) override;

    void Broadcast(std::int32_t clientId, std::int32_t msg, std::int32_t wParam, std::int32_t lParam,
                   const std::string& sParam) override;
    std::string GetClientList() override;
    std::string GetClientInfo(std::int32_t clientId) override;
    std::int32_t GetClientCount(bool includeAgents) override;
    std::string GetClientsInfo() override;

    std::int32_t FileCreate(const std::string& fileName) override;
    std::int32_t FileCreateTmp(const std::string& prefix, Out<std::string> fileName) override;
    std::int32_t FileOpen(const std::string& fileName) override;
    std::int32_t FileRead(std::int32_t fileId, Out<Bytes> buffer, std::int32_t bytesToRead) override;
    std::int32_t FileWrite(std::int32_t fileId, const Bytes& buffer, std::int32_t bytesToWrite) override;
    void FileClose(std::int32_t fileId) override;
    std::int32_t FileSeek(std::int32_t fileId, std::int32_t offset, std::int32_t origin) override;
    bool FileDelete(const std::string& fileName) override;
    std::int32_t FileSize(std::int32_t fileId, Out<std::int32_t> sizeHigh) override;
    bool FileExists(const std::string& fileName, Out<std::int32_t> sizeHigh, Out<std::int32_t> sizeLow) override;

    std::string GetCompatibleDriver(const std::string& driverName) override;
    bool GetCompatibilityTest(const std::string& driverName1, const std::string& driverName2) override;
    void TestDatabase(const std::string& databaseName, Out<std::string> driverName, Out<std::string> params,
                      Out<std::int32_t> databaseType, Out<std::string> databaseGuid) override;

private:
    enum class ClientChange { Connected = 1, Disconnected = 2, Renamed = 3 };

    void Announce(ClientChange change) const;
    // Traces a call that gives a text, and passes the text on.
    std::string Traced(std::string_view member, std::string result) const;
    // Traces a call on a file, and logs its failure.
    template <class Work>
    auto FileCall(std::string_view member, std::string_view file, const Work& work) const;
    // A file that nobody else has, in the temporary folder.
    std::int32_t CreateOwnFile(const std::filesystem::path& file);

    Hub& hub_;
    const std::int32_t clientId_;
    std::string clientName_;
    ClientFiles files_;
    TVelDatabase database_;
};

}  // namespace velmora
