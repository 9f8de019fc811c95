// The client's view of OPC servers: one OpcServer a program ID, its groups and their items, and what is done with
// them: connecting, status checks, writes, cancels and the callbacks of both data paths.
// Only the task's OPC thread calls servers and runs their callbacks; it never holds a lock across a call. The data
// lock guards items' values, qualities and statuses; the write lock the write and cancel lists and pending writes;
// both together (data first) the shape of the lists, which only a configuration load changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/records/point_status.h"
#include "opc/interfaces/callbacks.h"
#include "opc/interfaces/group.h"
#include "opc/interfaces/server.h"
#include "platform/base/collation.h"

namespace velmora {

inline constexpr char kOpcClientName[] = "Velmora.OPC.Client.4";

// How long the client waits for any one call of a server; a call past it is the lost server.
inline constexpr std::chrono::seconds kOpcCallDeadline{5};
// Every call carries a deadline to the server, a second before the client gives it up, and the server makes no write
// that it takes past it: a write that the client shows as failed is not carried out later, when the server wakes up.
inline constexpr std::chrono::seconds kOpcServerDeadline{4};
// A call of a local server takes milliseconds: one that has waited this long shows the server's points as failed
// while the wait goes on, since their values no longer follow the source.
inline constexpr std::uint32_t kAnswerLimitMs = 750;
// A connected server that has had nothing to answer for this long is asked for its status, so that one that hangs
// is found by a call that waits for it: its points turn bad within these two times together, a second.
inline constexpr std::uint32_t kWatchIdleMs = 250;

enum class ItemAccess : std::int32_t { Read = 1, Write = 2 };

struct OpcItem {
    std::string itemId;  // at most 255 characters
    int references = 0;  // configuration devices that name it
    ItemAccess access = ItemAccess::Read;
    std::uint16_t requestedType = VT_EMPTY;  // VT_EMPTY asks for the server's canonical type
    std::uint32_t serverHandle = 0;

    // Under the data lock. A read item's status stays IoError until its first value after each connection.
    double value = 0;
    std::uint16_t quality = 4;
    PointStatusWord status = PointStatus::IoError;
    bool conversionFailed = false;
    std::uint32_t valueSerial = 0;  // counts the values received, so that a reader can tell a new one

    // Under the write lock.
    bool writeFailed = false;  // the last write was refused, failed or lost; the item shows it until one succeeds
    bool writeNeeded = false;
    std::int32_t transactionId = 0;
    std::uint32_t cancelId = 0;  // of a DA 2.0 write, or the server's transaction of a DA 1.0 write
    std::uint32_t writeStartTick = 0;
    bool writePending = false;
    bool queued = false;  // in its group's write list

    void ForgetWrite() {
        writePending = false;
        transactionId = 0;
        cancelId = 0;
    }
    // A write item is good only while its last write was carried out.
    void EndWrite(bool done) {
        ForgetWrite();
        writeFailed = !done;
        status = done ? PointStatusWord{} : PointStatusWord{PointStatus::IoError};
    }
};

struct PendingCancel {
    std::int32_t transactionId = 0;
    std::uint32_t cancelId = 0;

    bool operator==(const PendingCancel&) const = default;
};

class OpcServer;
class GroupSink;

class OpcGroup {
public:
    OpcGroup(OpcServer& server, std::string name);
    ~OpcGroup();
    OpcGroup(const OpcGroup&) = delete;
    OpcGroup& operator=(const OpcGroup&) = delete;

    OpcServer& server;
    std::string name;
    int updateRate = 0;                           // ms
    float deadband = 0;                           // percent
    std::vector<std::unique_ptr<OpcItem>> items;  // an item's index is its client handle

    // Under the write lock.
    std::vector<OpcItem*> writeList;
    std::vector<PendingCancel> cancelList;

    // Read by the task's thread.
    std::atomic<bool> stateOk = false;
    std::atomic<bool> usesDataCallback = false;

    // The OPC thread's alone.
    std::uint32_t clientHandle = 0;
    std::uint32_t serverHandle = 0;
    HRESULT lastError = S_OK;
    std::shared_ptr<IOPCGroupStateMgt> state;
    std::shared_ptr<IConnectionPoint> callbackPoint;
    std::uint32_t callbackCookie = 0;
    std::shared_ptr<IDataObject> dataObject;
    std::uint32_t dataCookie = 0;
    std::uint32_t writeCookie = 0;
    std::shared_ptr<IOPCAsyncIO2> asyncIo2;
    std::shared_ptr<IOPCAsyncIO> asyncIo;
    std::shared_ptr<IOPCSyncIO> syncIo;
    std::shared_ptr<GroupSink> sink;

    OpcItem* FindItem(std::string_view itemId, ItemAccess access) const;
    OpcItem& NewItem(std::string_view itemId, ItemAccess access);
    // Deletes the items that no device names any more; under both locks.
    void PruneItems();
    void DropDataInterfaces();

private:
    CaselessMap<OpcItem*>& IndexOf(ItemAccess access) { return access == ItemAccess::Read ? reads_ : writes_; }

    CaselessMap<OpcItem*> reads_;
    CaselessMap<OpcItem*> writes_;
};

// What activation gives: the server object, and whatever keeps its connection open.
struct ServerConnection {
    std::shared_ptr<void> keepAlive;  // declared first, so that it goes last
    std::shared_ptr<IOPCServer> server;
};

// Creates the server of a program ID; throws EOpcError. `onLost` is to run on the OPC thread when the connection is
// lost.
using ServerConnector = std::function<ServerConnection(const std::string& progId, std::function<void()> onLost)>;

class ServerSink;

class OpcServer {
public:
    explicit OpcServer(std::string progId);
    ~OpcServer();
    OpcServer(const OpcServer&) = delete;
    OpcServer& operator=(const OpcServer&) = delete;

    std::string progId;
    int points = 0;  // configuration devices that name it
    int defaultUpdateRate = 0;
    bool asyncWrite = false;
    int writeTimeout = 0;  // ms; 0: asynchronous writes never time out
    bool forceWrite = false;
    std::uint16_t defaultType = VT_EMPTY;
    std::vector<std::unique_ptr<OpcGroup>> groups;  // the first is the default group

    // Read by the task's thread.
    std::atomic<bool> connected = false;
    std::atomic<bool> shutdownAdvised = false;
    // Calls of the OPC thread that wait for the server, and since when the first of them.
    mutable std::atomic<int> waitingCalls = 0;
    mutable std::atomic<std::uint32_t> waitingSince = 0;
    // The OPC thread's alone: when the last call of the server ended.
    mutable std::uint32_t lastAnswerTick = 0;

    // False while a call has waited for the server for kAnswerLimitMs or longer.
    bool Answers(std::uint32_t now) const;

    // The OPC thread's alone.
    ServerConnection connection;
    std::shared_ptr<IConnectionPoint> shutdownPoint;
    std::uint32_t shutdownCookie = 0;
    HRESULT lastConnectError = S_OK;
    std::uint32_t lastAttemptTick = 0;
    std::uint32_t lastCheckTick = 0;
    std::shared_ptr<ServerSink> sink;

    OpcGroup& DefaultGroup() const { return *groups.front(); }
    OpcGroup* FindGroup(std::string_view name) const;
    OpcGroup& NewGroup(std::string_view name);
    IOPCServer* Server() const { return connection.server.get(); }
};

struct OpcLocks {
    std::recursive_mutex data;
    std::recursive_mutex write;
};

// The operations on the objects above; all but the three cycles' bookkeeping run on the OPC thread.
class OpcClient {
public:
    OpcClient(OpcLocks& locks, ServerConnector connect) : locks_{locks}, connect_{std::move(connect)} {}

    std::vector<std::unique_ptr<OpcServer>> servers;

    OpcServer* FindServer(std::string_view progId) const;
    OpcServer& NewServer(std::string_view progId);
    void DeleteServer(std::size_t index);
    void DeleteGroup(OpcServer& server, std::size_t index);

    void ConnectServer(OpcServer& server);
    void DisconnectServer(OpcServer& server);
    void CheckServer(OpcServer& server);
    // Asks a connected server that has been idle for kWatchIdleMs whether it runs, and checks it at once when it
    // does not answer so. Returns the milliseconds until it is due to be asked again.
    std::uint32_t WatchServer(OpcServer& server);
    void ConnectGroup(OpcGroup& group);
    void DisconnectGroup(OpcGroup& group);
    void CheckGroup(OpcGroup& group);
    // Sends the write list, which the caller has taken out of the group under the write lock.
    void WriteGroup(OpcGroup& group, std::vector<OpcItem*> list, std::int32_t transactionId);
    void CancelGroupWrites(OpcGroup& group, const std::vector<PendingCancel>& list);

    // Callbacks, on the OPC thread.
    void ShutdownRequest(OpcServer& server, const std::u16string& reason);
    void OnDataChange(OpcGroup& group, std::uint32_t groupHandle, const std::vector<std::uint32_t>& clientHandles,
                      const std::vector<Variant>& values, const std::vector<std::uint16_t>& qualities,
                      const std::vector<HRESULT>& errors);
    void OnWriteComplete(OpcGroup& group, std::uint32_t transactionId, std::uint32_t groupHandle,
                         const std::vector<std::uint32_t>& clientHandles, const std::vector<HRESULT>& errors);
    void OnCancelComplete(OpcGroup& group, std::uint32_t transactionId);
    void OnStream(OpcGroup& group, const FORMATETC& format, const STGMEDIUM& medium);

    // The lost connection of a server, found by its transport.
    void ConnectionLost(OpcServer& server);

    OpcLocks& Locks() const { return locks_; }

private:
    void ReleaseServer(OpcServer& server);
    // S_OK while the server runs, S_FALSE in any other state, or the failure of the call.
    HRESULT ServerStatus(OpcServer& server) const;
    void AdviseShutdown(OpcServer& server);
    void NameDefaultGroup(OpcServer& server);
    void AddItems(OpcGroup& group);
    void AdviseData(OpcGroup& group);
    void ChooseWriteInterface(OpcGroup& group);
    void FailWrites(OpcGroup& group, const std::vector<OpcItem*>& list, const std::string& reason);
    // The pending writes of a group whose connection is gone fail: their confirmations cannot come any more.
    void LoseWrites(OpcGroup& group);
    void ProcessItemValue(OpcGroup& group, std::uint32_t groupHandle, std::uint32_t clientHandle, HRESULT error,
                          std::uint16_t quality, const Variant& value);
    void ProcessWriteResult(OpcGroup& group, std::uint32_t transactionId, std::uint32_t groupHandle, HRESULT error,
                            std::uint32_t clientHandle);
    OpcItem* ItemOf(OpcGroup& group, std::uint32_t groupHandle, std::uint32_t clientHandle) const;
    std::string ErrorText(HRESULT code, const OpcServer& server) const;

    OpcLocks& locks_;
    ServerConnector connect_;
    std::uint32_t groupCounter_ = 0;
};

// Status of a value of this quality: good, and uncertain only for an inaccurate sensor or exceeded units.
PointStatusWord QualityStatus(std::uint16_t quality);

// Runs a call of a server, turning a lost or overdue connection into RPC_S_SERVER_UNAVAILABLE.
HRESULT GuardedCall(const OpcServer& server, const std::function<HRESULT()>& call);

}  // namespace velmora
