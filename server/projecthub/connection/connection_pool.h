// Lends connections to clients: a bounded number for each pair of driver and database name, kept open between calls.
// Any thread may call it. No database is opened or closed under its lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "server/projecthub/connection/session.h"
#include "server/projecthub/setup/settings.h"

namespace velmora {

struct Hub;
class TVelConnectionIB;

class EVelConnectionPool : public Exception {
public:
    using Exception::Exception;
};

// Dropping it cancels the connection's job, rolls its transaction back and returns it to the pool.
using ConnectionLease = std::unique_ptr<TVelConnectionIB, std::function<void(TVelConnectionIB*)>>;

class TVelConnectionManager {
public:
    explicit TVelConnectionManager(Hub& hub);
    ~TVelConnectionManager();

    // Waits for a free slot. The connection may or may not be open.
    ConnectionLease GetConnection(const ClientSession& session);

    // Closes the connections that have been idle for too long; call it about once a second.
    void SweepIdle();
    // Closes every idle connection to the database, under whichever driver and name.
    void CloseIdle(std::string_view databaseName);
    // Closes every idle connection and lends no more; those who wait for one fail.
    void ReleaseAll();

private:
    using Clock = std::chrono::steady_clock;
    using Key = std::pair<std::string, std::string>;  // the driver and the database, as the client names them

    struct Idle {
        std::unique_ptr<TVelConnectionIB> connection;
        Clock::time_point since;
    };

    struct TVelConnectionPool {
        PoolSettings settings;
        int lent = 0;
        int waiting = 0;
        std::vector<Idle> idle{};  // the most recent last
    };

    using IdleTest = std::function<bool(const Key&, const TVelConnectionPool&, const Idle&)>;

    std::unique_ptr<TVelConnectionIB> TakeSlot(const Key& key);
    void Release(const Key& key, std::unique_ptr<TVelConnectionIB> connection);
    void CloseIdleIf(const IdleTest& test);

    Hub& hub_;
    std::mutex closing_;  // held while connections are being closed, so that CloseIdle also waits for the sweep's
    std::mutex mutex_;
    std::condition_variable slotFreed_;
    std::map<Key, TVelConnectionPool> pools_;
    bool stopped_ = false;
};

}  // namespace velmora
