// One connection to a project or archive, with its one transaction, its providers and its slot for a long job.
// The pool lends it to one client at a time, and only that client's thread uses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/firebird/connection.h"
#include "server/projecthub/connection/session.h"
#include "server/projecthub/jobs/job_slot.h"
#include "server/projecthub/setup/server_log.h"

namespace velmora {

struct Hub;
class JournalWriter;
class TVelConnection;

class EVelConnection : public Exception {
public:
    using Exception::Exception;
};

class EVelConnectionIB : public EVelConnection {
public:
    using EVelConnection::EVelConnection;
};

class TVelConnectionIB {
public:
    explicit TVelConnectionIB(Hub& hub);
    ~TVelConnectionIB();

    Hub& Server() const { return hub_; }
    std::int32_t ModuleID() const { return moduleId_; }
    const ClientSession& Session() const { return session_; }
    // Closes the database first when it was opened with other parameters.
    void SetSession(const ClientSession& session);
    // With the normalised name and the account.
    ConnectionOptions Options() const;

    bool Connected() const { return database_.IsOpen(); }
    void Connect();
    void Disconnect();

    SqlTransaction& Transaction() { return transaction_; }
    bool InTransaction() const { return transaction_.IsActive(); }
    void StartTransaction(TransactionMode mode = TransactionMode::ReadWrite);
    void Commit();
    void Rollback();

    // The providers. They are made anew whenever the database is opened, so they may keep prepared statements.
    TVelConnection& Module();
    JobSlot& Job() { return job_; }

    // These need the transaction. GetVersion gives an empty text for any failure, and SetVersion the old value.
    std::string GetVersion(std::string_view tableName);
    std::string SetVersion(std::string_view tableName, std::string_view newVersion);
    // A time below 1 means now. Gives the ID of the journal's new row.
    std::int32_t ReportEvent(std::int32_t category, std::string_view message, std::string_view data, double time = 0);
    // The same for many rows, through a writer over this connection's transaction.
    std::int32_t ReportEvent(JournalWriter& journal, std::int32_t category, std::string_view message,
                             std::string_view data, double time = 0);
    std::int32_t GetChangeCount(double fromDate);
    void Login(const std::string& userName, std::string_view password);

    // What the checks go by: the identity stored in the database, and for want of that the listed one.
    DatabaseIdentity Identity() const;
    // What the open database stores of itself; none when it is not open.
    const DatabaseIdentity& StoredIdentity() const { return stored_; }
    bool IsProject() const { return Identity().type == DB_TYPE_PROJECT; }
    // Throws ENoLogException, and only on a project. An argument of 0 demands nothing. The rights of whole calls are
    // the dispatch's; this is for the rows that carry their own group and level.
    void CheckUserGrants(std::int32_t grantMask1, std::int32_t grantMask2 = 0, std::int32_t grantLevel = 0) const;

    // "<7> Firebird.3: ", which opens every trace of this connection.
    std::string Tag() const;
    template <class... Args>
    void Trace(std::string_view pattern, const Args&... args) const {
        if (DebugMode()) ServerLog(Tag() + Format(pattern, args...));
    }

private:
    Hub& hub_;
    const std::int32_t moduleId_;
    ClientSession session_;
    DatabaseIdentity stored_;  // read when the database is opened
    SqlConnection database_;
    SqlTransaction transaction_{database_};
    std::unique_ptr<TVelConnection> module_;
    JobSlot job_;
};

}  // namespace velmora
