// What tableprint holds of a database: the connection, the rows of the last query in a client data set, and the
// rules by which a statement runs. A query's rows are read in a read-only transaction that ends once they are
// cached; every other statement, and every apply of an edited row, has a transaction of its own that waits for a
// lock for a few seconds at most, so that a row that another program holds gives an error and not a frozen window.
// The rows of a file have no database behind them. No Qt. One thread, except that a statement may wait for the
// database on a thread of its own (Run) while the window's thread shows its progress and may cancel it.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "desktop/common/client/client_data_set2.h"
#include "platform/data/packets.h"
#include "platform/firebird/connection.h"

namespace velmora {

class QuerySource;
class PrefetchedProvider;

class TableSession {
public:
    TableSession();
    TableSession(const TableSession&) = delete;
    TableSession& operator=(const TableSession&) = delete;
    ~TableSession();

    TClientDataSet2& Data() { return data_; }
    bool Connected() const { return connection_.IsOpen(); }
    // After a failure: whether it was because the server has gone or has ended the connection.
    bool ConnectionLost() { return connection_.Lost(); }
    bool FromFile() const { return fromFile_; }

    // Each closes what was open first. Connect throws what the database says and leaves the session disconnected.
    void Connect(const ConnectionOptions& options);
    void Disconnect();
    void LoadPacket(DataPacket packet);
    // The rows of an XML data packet saved before. A file that cannot be read or is no packet throws a message that
    // names it and gives the reason.
    void LoadFile(const std::filesystem::path& file);

    // A query (a select, with or without FOR UPDATE) opens the data set and gives true; any other statement, whatever
    // words it holds, is executed and committed. Throws the database's error, with nothing left open or pending.
    bool Execute(const std::string& sql);

    // Execute in two halves. Run waits for the database and touches nothing of the data set, which must be closed:
    // it may run on a thread of its own. Show then opens a query's rows, on the data set's thread, and gives true for
    // a query.
    struct Outcome {
        bool query = false;
        std::optional<DataPacket> rows;
    };
    Outcome Run(const std::string& sql);
    bool Show(Outcome outcome);
    // From any thread: the statement that Run waits for fails at once, and Run throws. Asked before the statement
    // has reached the database, it is lost; the caller asks again until Run is over. Asked while no Run is under way,
    // it does nothing: a request that came as Run was ending never fails the next statement.
    void Cancel() noexcept;
    // Whether the last Run was asked to stop.
    bool Cancelled() const { return cancelled_; }
    // The edited and deleted rows to the database, at once; a refusal takes back what is pending, and throws.
    void ApplyChanges();

private:
    void UseDatabase();

    SqlConnection connection_;
    SqlTransaction transaction_{connection_};
    std::shared_ptr<QuerySource> source_;
    std::shared_ptr<PrefetchedProvider> database_;
    TClientDataSet2 data_;
    bool fromFile_ = false;
    std::atomic<bool> cancelled_ = false;
    std::mutex cancelling_;  // Cancel's request and the end of Run come one after the other
    bool running_ = false;   // under cancelling_: Run is under way, so a cancel may be asked
};

}  // namespace velmora
