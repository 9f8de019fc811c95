// The database side of one client: which database it is bound to, who is logged in, and the connection that it
// borrows from the pool for a call, or from Connect until Disconnect. Only that client's thread calls it.
#pragma once

#include "server/interfaces/database.h"
#include "server/projecthub/connection/connection_pool.h"
#include "server/projecthub/projects/database_entry.h"

namespace velmora {

class SqlTransaction;

class EVelDatabase : public Exception {
public:
    using Exception::Exception;
};

class TVelDatabase final : public IVelDatabase {
public:
    TVelDatabase(Hub& hub, std::int32_t clientId, ClientOrigin origin);
    ~TVelDatabase() override;

    // For the server's own objects. Binding refuses a database that another client has locked.
    void Bind(const DatabaseListEntry& entry);
    DatabaseListEntry RegisterAndBind(const DatabaseListEntry& wanted);
    void Unbind();
    // Until it unlocks, the client that has just added the project may replace its file without a login.
    void LockAsCreator();
    bool HoldsCreatorLock() const { return lock_ == Lock::Creator; }
    const ClientSession& Session() const { return session_; }
    Hub& Server() const { return hub_; }
    // Connects and starts a read-only transaction, unless one is running.
    SqlTransaction& Snapshot();

    std::int32_t ModuleID() override { return 0; }
    std::int32_t ClientID() override { return session_.clientId; }
    void SetClientID(std::int32_t /*value*/) override {}  // a client cannot act as another
    std::string DatabaseGUID() override { return session_.identity.guid; }
    void SetDatabaseGUID(const std::string& value) override;
    std::int32_t DatabaseType() override { return session_.identity.type; }
    void SetDatabaseType(std::int32_t value) override;
    std::string DriverName() override { return session_.address.driverName; }
    void SetDriverName(const std::string& value) override;
    std::string DatabaseName() override { return session_.address.databaseName; }
    void SetDatabaseName(const std::string& value) override;
    std::string Params() override { return WithoutPassword(session_.address.params); }
    void SetParams(const std::string& value) override;

    std::int32_t CreateDatabase(const std::string& adminPwd, const std::string& options,
                                Out<std::string> logFile) override;
    std::int32_t Backup(const std::string& comment, Out<std::string> zipFile, Out<std::string> logFile) override;
    std::int32_t Restore(const std::string& comment, const std::string& options, const std::string& zipFile,
                         Out<std::string> logFile) override;
    std::int32_t Update(const std::string& toVersion, Out<std::string> logFile) override;
    std::int32_t Cancel(std::int32_t cancelId) override;

    void Connect() override;
    void Disconnect(bool force) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

    std::string GetVersion(const std::string& tableName) override;
    std::string GetAvailableUpdates(Out<std::string> currentVersion) override;

    void LockDatabase(const std::string& reason) override;
    void UnlockDatabase() override;

    bool Connected() override;
    void SetConnected(bool value) override { value ? Connect() : Disconnect(false); }
    bool InTransaction() override;
    bool Locked() override { return lock_ != Lock::None; }
    std::int32_t InProgress() override;
    std::int32_t ReportEvent(double dateTime, std::int32_t category, const std::string& message,
                             const std::string& data) override;
    std::int32_t GetChangeCount(double fromDate) override;

    std::string UserName() override { return session_.userName; }
    void SetUserName(const std::string& value) override;
    void Login(const std::string& userName, const std::string& password) override;
    void Logout() override;

    std::string Forceupdate() override;
    std::string SetVersion(const std::string& tableName, const std::string& newVersion) override;
    std::int32_t ConfigID() override { return session_.configId; }
    void SetConfigID(std::int32_t value) override;

    std::int32_t BeginLoad(std::int32_t flags) override;
    std::int32_t EndLoad(std::int32_t flags) override;
    std::int32_t LoadFile(const std::string& fileName, std::int32_t fileType, std::int32_t fileVersion,
                          std::string& fileError, std::int32_t& errCount) override;

    std::int32_t UserGrantMask1() override { return session_.rights.mask1; }
    void SetUserGrantMask1(std::int32_t /*value*/) override {}
    std::int32_t UserGrantMask2() override { return session_.rights.mask2; }
    void SetUserGrantMask2(std::int32_t /*value*/) override {}
    std::int32_t UserGrantLevel() override { return session_.rights.level; }
    void SetUserGrantLevel(std::int32_t /*value*/) override {}

    ApplyResult AS_ApplyUpdates(const std::string& providerName, const ChangePacket& changes) override;
    DataPacket AS_GetRecords(const std::string& providerName, const RecordRequest& request) override;
    Variant AS_DataRequest(const std::string& providerName, const Variant& data) override;
    std::vector<std::string> AS_GetProviderNames() override;
    velmora::Params AS_GetParams(const std::string& providerName) override;
    DataPacket AS_RowRequest(const std::string& providerName, const DataPacket& row) override;
    velmora::Params AS_Execute(const std::string& providerName, const RecordRequest& request) override;

private:
    class TemporaryUse;
    enum class Lock { None, Plain, Creator };
    void TakeLock(const std::string& reason, Lock kind);

    template <class Work>
    auto Call(std::string_view member, const Work& work);
    // Runs `work` on the open connection and in a transaction, providing for the call whichever the client has not.
    template <class Work>
    auto Transacted(std::string_view member, const Work& work);
    // Runs `start` on a new connection.
    template <class Start>
    std::int32_t StartReplacing(std::string_view member, const Start& start);

    void Attach(const DatabaseListEntry& entry);
    void LeaveDatabase();
    void Publish();
    void Announce(VELSERVERMESSAGE message, std::int32_t wParam = 0);
    void RequireAddress() const;
    void DropUnmadeProject();
    // Whether the file holds the database of the entry that the session is bound to.
    bool HoldsOwnDatabase() const;
    void JournalFailedLogin(const std::string& userName, bool wasLocked, bool lockedNow);
    // The project that the database of the session is listed as. Throws when there is none.
    DatabaseListEntry SessionProject() const;
    ConnectionLease NewConnection();
    TVelConnectionIB& Current();
    TVelConnectionIB& OpenCurrent();
    void OpenConnection();

    Hub& hub_;
    ClientSession session_;
    ConnectionLease connection_;
    Lock lock_ = Lock::None;
    bool loadBegun_ = false;
};

}  // namespace velmora
