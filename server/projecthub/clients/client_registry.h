// The clients that are connected, what the others may know of each, and the delivery of notifications to them.
// Any thread may call it. Its lock is the innermost of the server: nothing is waited for under it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/cp1251.h"
#include "server/interfaces/server_callback.h"

namespace velmora {

inline constexpr std::int32_t kAllClients = 0;
inline constexpr const char* kShutdownNotice = "Сервер проектов завершает работу"_cp;

struct ClientInfo {
    std::string DisplayName() const { return name.empty() ? std::to_string(id) : name; }

    std::int32_t id = 0;
    std::string name{};
    double connectTime = 0;  // local
    std::string databaseGuid{};
    std::int32_t databaseType = DB_TYPE_TEMPORARY;
    std::string userName{};  // of the user logged in on the database, without a domain; empty without a login
    std::string address{};   // the client's
};

struct Notification {
    std::int32_t senderId = 0;
    std::int32_t msg = 0;  // a VELSERVERMESSAGE
    std::int32_t wParam = 0;
    std::int32_t lParam = 0;
    std::string sParam{};
};

class ClientRegistry {
public:
    // Gives the new client's number, which is never 0.
    std::int32_t Add();
    void Remove(std::int32_t clientId);
    void Change(std::int32_t clientId, const std::function<void(ClientInfo&)>& change);
    void SetCallback(std::int32_t clientId, std::shared_ptr<IVelServerCallback> callback);

    // In order of arrival.
    std::vector<ClientInfo> List() const;

    // Only queues the notification. A client without a callback misses it.
    void Notify(std::int32_t targetId, const Notification& notification) const;

    // Called on the thread of the last client to leave. Set it before the first one comes.
    std::function<void()> OnLastClientGone;

private:
    struct Client {
        ClientInfo info;
        std::shared_ptr<IVelServerCallback> callback{};
    };

    mutable std::mutex mutex_;
    std::vector<Client> clients_;
    std::uint32_t lastId_ = 0;
};

}  // namespace velmora
