// A connection to a Firebird database and its transactions. Texts are CP1251, and failures throw EIBError.
// One thread at a time uses a connection with all that belongs to it; a connection outlives its transactions.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/firebird/error.h"

namespace velmora {

class SqlTransaction;

using FirebirdHandle = unsigned;

inline constexpr char kDefaultDatabaseUser[] = "VELMORA4";
inline constexpr char kDefaultDatabaseCharSet[] = "WIN1251";

struct ConnectionOptions {
    std::string database{};  // a path for the embedded engine, host[/port]:path for a server
    std::string userName = kDefaultDatabaseUser;
    std::string password{};  // the embedded engine checks none
    std::string charSet = kDefaultDatabaseCharSet;
    int dialect = 1;
};

struct DatabaseInfo {
    int pageSize = 0;
    int allocatedPages = 0;
    int odsMajor = 0;  // the version of the on-disk structure
    int odsMinor = 0;
    int dialect = 0;
};

class SqlConnection {
public:
    static constexpr int kDefaultPageSize = 4096;

    SqlConnection() = default;
    explicit SqlConnection(const ConnectionOptions& options) { Open(options); }
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;
    ~SqlConnection() { Close(); }

    // Both close the present connection first. A new database takes the options' character set as its default.
    void Open(const ConnectionOptions& options);
    void Create(const ConnectionOptions& options, int pageSize = kDefaultPageSize);

    // Both roll back what is still running. Statements prepared before can only be destroyed.
    void Close() noexcept;
    void Drop();

    bool IsOpen() const { return handle_ != 0; }
    // Asks the server whether this open connection is gone: the server went away or ended it. A call that failed
    // with EConnectionLost has found that out already.
    bool Lost();
    // From any thread: the call that the connection's own thread waits for fails at once with the database's
    // "operation was cancelled". Nothing happens while none runs; but a request that comes as a call is ending stays
    // pending, and the next call on the connection, whichever it is, fails with it. DiscardCancel, on the
    // connection's own thread once no more requests can come, drops such a leftover.
    void CancelOperation() noexcept;
    void DiscardCancel() noexcept;
    int Dialect() const { return dialect_; }
    void SetDialect(int dialect) { dialect_ = dialect; }

    DatabaseInfo Info();
    std::string ServerVersion();

private:
    friend class SqlTransaction;
    friend class SqlStatement;

    void AbandonTransactions() noexcept;

    FirebirdHandle handle_ = 0;
    int dialect_ = 1;
    std::vector<SqlTransaction*> transactions_;
};

// Whether the database waits for the disk at every page that it writes. A new one does, and only then survives a power
// cut. The setting stays in the file; only its owner may change it, and turning it on flushes nothing.
void SetForcedWrites(const ConnectionOptions& options, bool forced);

enum class TransactionMode { ReadWrite, ReadOnly };

// Where a transaction stands among the others: every transaction numbered below `oldestActive` had ended when it began,
// so its snapshot holds all that they committed.
struct TransactionStanding {
    std::int64_t number = 0;
    std::int64_t oldestActive = 0;
};

// Sees a snapshot and waits for locks. It can be started again after it has ended, and rolls back when destroyed.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection& connection);               // not started
    SqlTransaction(SqlConnection& connection, TransactionMode mode);  // started
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    ~SqlTransaction();

    void Start(TransactionMode mode = TransactionMode::ReadWrite);
    void Commit();    // stays active when it fails
    void Rollback();  // ends even when it fails

    bool IsActive() const { return handle_ != 0; }
    SqlConnection& Connection() const { return connection_; }
    // For the starts that follow: a lock that another transaction holds for longer fails the statement that waits
    // for it. Zero waits for as long as it takes.
    void SetLockTimeout(std::chrono::seconds timeout) { lockTimeout_ = timeout; }
    // How many of its transactions that could write have ended without a commit, so that what a reader learned in
    // one can be forgotten.
    std::uint64_t Rollbacks() const { return rollbacks_; }
    TransactionStanding Standing() const;  // of the active transaction

private:
    friend class SqlConnection;
    friend class SqlStatement;

    void Abandon() noexcept;

    SqlConnection& connection_;
    FirebirdHandle handle_ = 0;
    bool writes_ = false;
    std::uint64_t rollbacks_ = 0;
    std::chrono::seconds lockTimeout_{0};
};

}  // namespace velmora
