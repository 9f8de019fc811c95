// One client's group: its state, its items (each bound to a plant and a point), the reads and writes, the queued
// asynchronous transactions and the subscription. Everything runs in the apartment; the timers tick there too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "opc/interfaces/callbacks.h"
#include "opc/interfaces/enumerators.h"
#include "opc/interfaces/group.h"
#include "opc/server/apartment.h"
#include "opc/server/item_ids.h"
#include "opc/server/server_context.h"

namespace velmora {

class ServerObject;

// Waits until every asynchronous write taken so far is made and completed: before the library is let go.
void FinishAsyncWrites();

// An item of the group. Its object lies on the heap and holds everything of it; what the subscription tick reads is
// copied into the group's tick record of the same slot (`TickItem`), which the group keeps in step.
struct GroupItem {
    std::int32_t plant = -1;
    std::int32_t point = -1;
    std::uint32_t hClient = 0;
    std::uint32_t accessRights = OPC_READABLE | OPC_WRITEABLE;
    std::int32_t euType = 0;
    float deadband = -1;
    std::uint16_t requestedType = VT_EMPTY;
    std::uint16_t canonicalType = VT_EMPTY;
    std::int32_t active = 0;
    std::uint32_t hServer = 0;
    std::uint32_t serial = 0;  // tells it from every other item that held or will hold its slot
    Variant euInfo;
    std::u16string accessPath;
    std::u16string itemId;
};

// What the subscription tick reads of one item, and what it last sent of it, one record a slot in one array of the
// group, so that a tick walks one block of memory in item order and not items apart on the heap. The last-sent state
// lives only here; the rest is worked out from the item's own fields and the group's deadband, again whenever one of
// them changes.
struct TickItem {
    // What was last sent, when `hasSent`.
    double sentValue = 0;
    double sentTime = 0;
    std::uint32_t sentStatus = 0;
    // Of the item.
    float tolerance = 0;  // of an analog item: its deadband, or else the group's, as a share of its EU range
    std::uint32_t hClient = 0;
    std::uint16_t requestedType = VT_EMPTY;
    bool readable : 1 = false;
    bool resolved : 1 = false;  // plant and point known
    bool analog : 1 = false;    // of EU type analog
    bool hasSent : 1 = false;
    bool sendNext : 1 = false;
    bool sentReadable : 1 = false;  // of the access rights last sent
};

class Group final : public IOPCGroupStateMgt2,
                    public IOPCItemMgt,
                    public IOPCItemDeadbandMgt,
                    public IOPCSyncIO2,
                    public IOPCAsyncIO3,
                    public IConnectionPointContainer,
                    public IConnectionPoint,
                    public std::enable_shared_from_this<Group> {
public:
    Group(std::weak_ptr<ServerObject> server, std::uint32_t instance, std::string name);
    ~Group() override;

    // The server object's part in making a group.
    static std::uint32_t ReviseRate(std::uint32_t requested);
    void SetUpdateRate(std::uint32_t rate);
    void SetKeepAliveTime(std::uint32_t time);
    void Configure(bool active, std::uint32_t hClient, std::uint32_t hServer, std::uint32_t lcid, std::int32_t timeBias,
                   float deadband);
    // Stops every timer, so that a removed group sends nothing more and completes none of its transactions.
    void StopTimers();
    // After a configuration change: items that no longer resolve lose their plant and point.
    void ResolveItems();

    const std::string& Name() const { return name_; }
    void Rename(std::string name) { name_ = std::move(name); }
    std::uint32_t ServerHandle() const { return hServer_; }
    std::size_t ItemCount() const;

    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> object) override;

    // IOPCGroupStateMgt2
    HRESULT GetState(Out<std::uint32_t> pUpdateRate, Out<bool> pActive, Out<std::u16string> ppName,
                     Out<std::int32_t> pTimeBias, Out<float> pPercentDeadband, Out<std::uint32_t> pLCID,
                     Out<std::uint32_t> phClientGroup, Out<std::uint32_t> phServerGroup) override;
    HRESULT SetState(const std::optional<std::uint32_t>& pRequestedUpdateRate, Out<std::uint32_t> pRevisedUpdateRate,
                     const std::optional<bool>& pActive, const std::optional<std::int32_t>& pTimeBias,
                     const std::optional<float>& pPercentDeadband, const std::optional<std::uint32_t>& pLCID,
                     const std::optional<std::uint32_t>& phClientGroup) override;
    HRESULT SetName(const std::u16string& szName) override;
    HRESULT CloneGroup(const std::u16string& szName, const std::string& riid, Out<UnknownPtr> ppUnk) override;
    HRESULT SetKeepAlive(std::uint32_t dwKeepAliveTime, Out<std::uint32_t> pdwRevisedKeepAliveTime) override;
    HRESULT GetKeepAlive(Out<std::uint32_t> pdwKeepAliveTime) override;

    // IOPCItemMgt
    HRESULT AddItems(const std::vector<OPCITEMDEF>& pItemArray, Out<std::vector<OPCITEMRESULT>> ppAddResults,
                     Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT ValidateItems(const std::vector<OPCITEMDEF>& pItemArray, bool bBlobUpdate,
                          Out<std::vector<OPCITEMRESULT>> ppValidationResults,
                          Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT RemoveItems(const std::vector<std::uint32_t>& phServer, Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT SetActiveState(const std::vector<std::uint32_t>& phServer, bool bActive,
                           Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT SetClientHandles(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& phClient,
                             Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT SetDatatypes(const std::vector<std::uint32_t>& phServer,
                         const std::vector<std::uint16_t>& pRequestedDatatypes,
                         Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT CreateEnumerator(const std::string& riid, Out<UnknownPtr> ppUnk) override;

    // IOPCItemDeadbandMgt
    HRESULT SetItemDeadband(const std::vector<std::uint32_t>& phServer, const std::vector<float>& pPercentDeadband,
                            Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT GetItemDeadband(const std::vector<std::uint32_t>& phServer, Out<std::vector<float>> ppPercentDeadband,
                            Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT ClearItemDeadband(const std::vector<std::uint32_t>& phServer, Out<std::vector<HRESULT>> ppErrors) override;

    // IOPCSyncIO2
    HRESULT Read(std::int32_t dwSource, const std::vector<std::uint32_t>& phServer,
                 Out<std::vector<OPCITEMSTATE>> ppItemValues, Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                  Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT ReadMaxAge(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& pdwMaxAge,
                       Out<std::vector<Variant>> ppvValues, Out<std::vector<std::uint16_t>> ppwQualities,
                       Out<std::vector<FILETIME>> ppftTimeStamps, Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT WriteVQT(const std::vector<std::uint32_t>& phServer, const std::vector<OPCITEMVQT>& pItemVQT,
                     Out<std::vector<HRESULT>> ppErrors) override;

    // IOPCAsyncIO3
    HRESULT Read(const std::vector<std::uint32_t>& phServer, std::uint32_t dwTransactionID,
                 Out<std::uint32_t> pdwCancelID, Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT Write(const std::vector<std::uint32_t>& phServer, const std::vector<Variant>& pItemValues,
                  std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                  Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT Refresh2(std::int32_t dwSource, std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID) override;
    HRESULT Cancel2(std::uint32_t dwCancelID) override;
    HRESULT SetEnable(bool bEnable) override;
    HRESULT GetEnable(Out<bool> pbEnable) override;
    HRESULT ReadMaxAge(const std::vector<std::uint32_t>& phServer, const std::vector<std::uint32_t>& pdwMaxAge,
                       std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                       Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT WriteVQT(const std::vector<std::uint32_t>& phServer, const std::vector<OPCITEMVQT>& pItemVQT,
                     std::uint32_t dwTransactionID, Out<std::uint32_t> pdwCancelID,
                     Out<std::vector<HRESULT>> ppErrors) override;
    HRESULT RefreshMaxAge(std::uint32_t dwMaxAge, std::uint32_t dwTransactionID,
                          Out<std::uint32_t> pdwCancelID) override;

    // IConnectionPointContainer and its one point, for IOPCDataCallback
    HRESULT EnumConnectionPoints(Out<std::shared_ptr<IEnumConnectionPoints>> ppEnum) override;
    HRESULT FindConnectionPoint(const std::string& riid, Out<std::shared_ptr<IConnectionPoint>> ppCP) override;
    HRESULT GetConnectionInterface(Out<std::string> pIID) override;
    HRESULT GetConnectionPointContainer(Out<std::shared_ptr<IConnectionPointContainer>> ppCPC) override;
    HRESULT Advise(const UnknownPtr& pUnkSink, Out<std::uint32_t> pdwCookie) override;
    HRESULT Unadvise(std::uint32_t dwCookie) override;
    HRESULT EnumConnections(Out<std::vector<CONNECTDATA>> ppEnum) override;

    // The timers' work, also for tests.
    void UpdateTick();
    void AsyncTick();
    void KeepAliveTick();

private:
    enum class TransKind : std::uint8_t { Read, Write, Refresh };
    struct TransEntry {
        std::uint32_t hServer;
        std::uint32_t hClient;
        std::int32_t plant;
        std::int32_t point;
        std::uint16_t requestedType;
        double value;              // of a write
        std::uint32_t serial = 0;  // of the item queued
    };
    struct Transaction {
        TransKind kind;
        std::uint32_t transactionId;
        std::uint32_t cancelId;
        bool cancelled = false;
        std::vector<TransEntry> entries;
        WriteDeadline deadline;  // of the call that queued a write
    };

    GroupItem* FindItem(std::uint32_t hServer);
    // Works out what the tick reads of the item in the slot into its tick record, after any change of the item; all
    // of them after a change of the group's deadband.
    void CopyToTick(std::size_t slot);
    void CopyAllToTick();
    void Log(const std::string& text) const;
    void LogItemAdded(const GroupItem& item) const;
    void LogItemRemoved(const GroupItem& item) const;
    void DeleteItem(std::uint32_t hServer);
    std::shared_ptr<IOPCDataCallback> Sink() const;
    std::size_t PendingOfKind(TransKind kind) const;
    HRESULT QueueAsyncItems(TransKind kind, const std::vector<std::uint32_t>& handles,
                            const std::vector<Variant>* values, const std::vector<OPCITEMVQT>* records,
                            std::uint32_t transactionId, std::uint32_t& cancelId, std::vector<HRESULT>& errors);
    void CompleteRead(Transaction& transaction);
    void PostWrite(Transaction transaction);
    void CompleteWrite(const Transaction& transaction, const std::vector<HRESULT>& errors);
    HRESULT ReadItemsIO(const std::vector<std::uint32_t>& handles, std::vector<Variant>& values,
                        std::vector<std::uint16_t>& qualities, std::vector<FILETIME>& times,
                        std::vector<HRESULT>& errors, bool cacheRules, bool inactiveOutOfService);
    void MakeReadPlan();
    // In debug mode the call's trace line: the instance number first, the group's name last.
    template <class... Args>
    void Trace(std::string_view format, const Args&... args) const;
    template <class ValueOf>
    HRESULT WriteItems(const std::vector<std::uint32_t>& handles, std::size_t count, ValueOf valueOf,
                       std::vector<HRESULT>& errors);

    std::weak_ptr<ServerObject> server_;
    std::uint32_t instance_;
    std::string name_;
    bool active_ = false;
    std::uint32_t hClient_ = 0;
    std::uint32_t hServer_ = 0;
    std::uint32_t lcid_ = 0;
    std::int32_t timeBias_ = 0;
    float deadband_ = 0;
    std::uint32_t updateRate_ = 0;
    std::uint32_t keepAlive_ = 0;
    bool enabled_ = true;
    std::uint32_t cancelCounter_ = 0;
    std::uint32_t cookieCounter_ = 0;
    UnknownPtr sink_;
    std::vector<std::unique_ptr<GroupItem>> slots_;  // server handle = index + 1
    std::vector<TickItem> tickItems_;                // by slot, as long as slots_
    std::size_t firstFree_ = 0;                      // no slot below it is free
    std::uint32_t lastSerial_ = 0;                   // of the item added last

    // The subscription's reading plan, made again after any change of the items: the slots of the active items in
    // order, and for each plant the points to read and the places of their items.
    struct PlantRead {
        std::int32_t plant;
        std::vector<std::int32_t> points;
        std::vector<std::uint32_t> places;
    };
    bool planStale_ = true;
    std::vector<std::uint32_t> tickSlots_;
    std::vector<PlantRead> plantReads_;
    // What a tick reads and sends, kept from tick to tick, so that a running group allocates nothing.
    struct TickBuffers {
        std::vector<double> values;  // by place
        std::vector<std::int32_t> qualities;
        std::vector<std::uint32_t> statuses;
        std::vector<double> times;
        std::vector<HRESULT> results;
        std::vector<double> plantValues;  // of one plant's read, when the group has several
        std::vector<std::int32_t> plantQualities;
        std::vector<std::uint32_t> plantStatuses;
        std::vector<double> plantTimes;
        std::vector<HRESULT> plantResults;
        std::vector<std::uint32_t> sendHandles;
        std::vector<Variant> sendValues;
        std::vector<std::uint16_t> sendQualities;
        std::vector<FILETIME> sendTimes;
        std::vector<HRESULT> sendErrors;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> dropped;  // server handle and serial of each item
    } tick_;
    std::vector<Transaction> transactions_;
    ApartmentTimer updateTimer_;
    ApartmentTimer keepAliveTimer_;
    ApartmentTimer asyncTimer_;
};

}  // namespace velmora
