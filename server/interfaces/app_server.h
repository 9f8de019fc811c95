// One client's connection to the project server, and the only class that a client creates itself.
// Lists and descriptions are comma text, and every text is CP1251.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/data/provider/provider.h"
#include "platform/os/bytes.h"
#include "server/interfaces/database.h"
#include "server/interfaces/project_list.h"
#include "server/interfaces/server_callback.h"

namespace velmora {

class IVelAppServer : public virtual IAppServer {
public:
    static const InterfaceInfo& Interface();

    virtual std::int32_t ClientID() = 0;
    virtual std::string ClientName() = 0;
    virtual void SetClientName(const std::string& value) = 0;
    // A new object at every call.
    virtual std::shared_ptr<IVelProjectList> ProjectList() = 0;

    virtual std::string GetLocation() = 0;
    virtual std::string GetLogFileName() = 0;
    // Has the short deadline of a check whether the connection still works, after which the server counts as not
    // answering.
    virtual VELSERVERSTATE GetState() = 0;
    // The same question from a caller to whom a late answer is no lost server, such as the watch of a running job:
    // it waits as long as any call.
    virtual VELSERVERSTATE AwaitState() { return GetState(); }
    virtual std::string GetVersionStr(const std::string& key) = 0;
    // In place of any earlier one.
    virtual void RegisterCallback(std::int32_t callbackId, const std::shared_ptr<IVelServerCallback>& callback) = 0;
    virtual void UnregisterCallback(std::int32_t callbackId) = 0;

    // The same object at every call.
    virtual std::shared_ptr<IVelDatabase> ActiveDatabase() = 0;
    // Binds ActiveDatabase. The type is a VELDBTYPE and the attributes are VELDBATTRIBUTES.
    virtual void OpenDatabase(std::int32_t databaseType, const std::string& driverName, const std::string& databaseName,
                              const std::string& params, std::int32_t attributes, std::string& projectName,
                              std::string& databaseGuid) = 0;
    virtual void CloseDatabase() = 0;

    virtual std::string GetProjectsDir() = 0;
    virtual std::string GetDriverList() = 0;
    virtual std::string GetDriverFilter(const std::string& driverName) = 0;

    // To the callback of one client, or with 0 to all of them.
    virtual void Broadcast(std::int32_t clientId, std::int32_t msg, std::int32_t wParam, std::int32_t lParam,
                           const std::string& sParam) = 0;
    virtual std::string GetClientList() = 0;
    virtual std::string GetClientInfo(std::int32_t clientId) = 0;
    virtual std::int32_t GetClientCount(bool includeAgents) = 0;
    virtual std::string GetClientsInfo() = 0;

    // Files lie in the server's temporary folder, whatever folder their names carry.
    virtual std::int32_t FileCreate(const std::string& fileName) = 0;
    virtual std::int32_t FileCreateTmp(const std::string& prefix, Out<std::string> fileName) = 0;
    virtual std::int32_t FileOpen(const std::string& fileName) = 0;
    // The buffer comes back `bytesToRead` long, at most kMaxPacketSize; the result says how much of it was read.
    virtual std::int32_t FileRead(std::int32_t fileId, Out<Bytes> buffer, std::int32_t bytesToRead) = 0;
    virtual std::int32_t FileWrite(std::int32_t fileId, const Bytes& buffer, std::int32_t bytesToWrite) = 0;
    virtual void FileClose(std::int32_t fileId) = 0;
    // From the start (0), the present position (1) or the end (2); gives the new position or -1.
    virtual std::int32_t FileSeek(std::int32_t fileId, std::int32_t offset, std::int32_t origin) = 0;
    virtual bool FileDelete(const std::string& fileName) = 0;
    // Gives the low half of the size.
    virtual std::int32_t FileSize(std::int32_t fileId, Out<std::int32_t> sizeHigh) = 0;
    virtual bool FileExists(const std::string& fileName, Out<std::int32_t> sizeHigh, Out<std::int32_t> sizeLow) = 0;

    virtual std::string GetCompatibleDriver(const std::string& driverName) = 0;
    virtual bool GetCompatibilityTest(const std::string& driverName1, const std::string& driverName2) = 0;
    // Finds a driver that opens the file.
    virtual void TestDatabase(const std::string& databaseName, Out<std::string> driverName, Out<std::string> params,
                              Out<std::int32_t> databaseType, Out<std::string> databaseGuid) = 0;
};

}  // namespace velmora
