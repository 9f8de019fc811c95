#include "server/projecthub/connection/connection_pool.h"

#include <algorithm>

#include "server/projecthub/connection/connection.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/connection/drivers.h"
#include "server/projecthub/hub.h"

namespace velmora {
namespace {

constexpr int kMostSlots = 64;

// Leaves nothing of the client's behind, since the next one to borrow the connection may be anybody.
void EndLease(TVelConnectionIB& connection) {
    connection.Job().ReleaseJob(kAnyJob);
    try {
        if (connection.InTransaction()) connection.Rollback();
    } catch (const Exception&) {
        connection.Disconnect();
    }
    const ClientSession& session = connection.Session();
    ServerTrace("Pool: Released connection %s.%d from <%d>", session.address.driverName, connection.ModuleID(),
                session.clientId);
    connection.SetSession({.address = session.address});
}

}  // namespace

TVelConnectionManager::TVelConnectionManager(Hub& hub) : hub_{hub} {}
TVelConnectionManager::~TVelConnectionManager() = default;

ConnectionLease TVelConnectionManager::GetConnection(const ClientSession& session) {
    const Key key{session.address.driverName, session.address.databaseName};
    auto taken = LoggedCall(session.clientId, "TVelConnectionManager.GetConnection", [&] { return TakeSlot(key); });
    ConnectionLease lease{taken.release(), [this, key](TVelConnectionIB* returned) {
                              Release(key, std::unique_ptr<TVelConnectionIB>{returned});
                          }};
    lease->SetSession(session);
    ServerTrace("Pool: Locked connection %s.%d for <%d>", key.first, lease->ModuleID(), session.clientId);
    return lease;
}

std::unique_ptr<TVelConnectionIB> TVelConnectionManager::TakeSlot(const Key& key) {
    if (!IsKnownDriver(key.first)) throw EVelConnectionPool{"Этот тип базы данных не поддерживается"_cp};

    std::unique_lock lock{mutex_};
    const auto [place, isNew] = pools_.try_emplace(key);
    TVelConnectionPool& pool = place->second;
    if (isNew) pool.settings = ReadPoolSettings(key.first, hub_.settings.pool);

    const int slots = std::clamp(pool.settings.maxConnections, 1, kMostSlots);
    ++pool.waiting;
    const bool inTime = slotFreed_.wait_for(lock, std::chrono::seconds{pool.settings.connectTimeout},
                                            [&] { return stopped_ || pool.lent < slots; });
    --pool.waiting;
    if (stopped_) throw EVelConnectionPool{kShutdownNotice};
    if (!inTime) throw EVelConnectionPool{"Сервер проектов перегружен. Пожалуйста повторите попытку позднее"_cp};

    if (pool.idle.empty()) pool.idle.push_back({.connection = std::make_unique<TVelConnectionIB>(hub_)});
    std::unique_ptr<TVelConnectionIB> connection = std::move(pool.idle.back().connection);
    pool.idle.pop_back();
    ++pool.lent;
    return connection;
}

void TVelConnectionManager::Release(const Key& key, std::unique_ptr<TVelConnectionIB> connection) {
    EndLease(*connection);
    const std::lock_guard lock{mutex_};
    TVelConnectionPool& pool = pools_.at(key);
    pool.idle.push_back({.connection = std::move(connection), .since = Clock::now()});
    --pool.lent;
    slotFreed_.notify_all();
}

void TVelConnectionManager::SweepIdle() {
    CloseIdleIf([](const Key& key, const TVelConnectionPool& pool, const Idle& idle) {
        const int timeout = pool.settings.idleTimeout;
        if (Clock::now() - idle.since <= std::chrono::seconds{timeout}) return false;
        ServerTrace("Pool: Connection %s.%d idle timeout (%d sec.), disconnecting", key.first,
                    idle.connection->ModuleID(), timeout);
        return true;
    });
}

void TVelConnectionManager::CloseIdle(std::string_view databaseName) {
    CloseIdleIf([&](const Key& key, const auto&, const auto&) { return SameDatabase(key.second, databaseName); });
}

void TVelConnectionManager::ReleaseAll() {
    std::unique_lock lock{mutex_};
    stopped_ = true;
    slotFreed_.notify_all();
    lock.unlock();
    CloseIdleIf([](const auto&...) { return true; });
}

void TVelConnectionManager::CloseIdleIf(const IdleTest& test) {
    const std::lock_guard closing{closing_};
    std::vector<std::unique_ptr<TVelConnectionIB>> closed;  // destroyed once the lock below is released
    const std::lock_guard lock{mutex_};
    for (auto& [key, pool] : pools_) {
        for (Idle& idle : pool.idle) {
            if (test(key, pool, idle)) closed.push_back(std::move(idle.connection));
        }
        std::erase_if(pool.idle, [](const Idle& idle) { return !idle.connection; });
    }
    std::erase_if(pools_, [](const auto& item) {
        const TVelConnectionPool& pool = item.second;
        return pool.lent == 0 && pool.waiting == 0 && pool.idle.empty();
    });
}

}  // namespace velmora
