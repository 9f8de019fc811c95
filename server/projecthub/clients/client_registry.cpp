#include "server/projecthub/clients/client_registry.h"

#include "core/time/time_zone.h"
#include "server/projecthub/setup/server_log.h"

namespace velmora {

std::int32_t ClientRegistry::Add() {
    const std::lock_guard lock{mutex_};
    if (++lastId_ == 0) ++lastId_;
    const auto id = static_cast<std::int32_t>(lastId_);
    clients_.push_back({.info = {.id = id, .connectTime = DtGetLocalTime()}});
    ServerTrace("SrvList: AddRef( [out]ClientID=%d )", id);
    return id;
}

void ClientRegistry::Remove(std::int32_t clientId) {
    std::unique_lock lock{mutex_};
    std::erase_if(clients_, [&](const Client& client) { return client.info.id == clientId; });
    const bool wasLast = clients_.empty();
    lock.unlock();

    ServerTrace("SrvList: Release( [in]ClientID=%d )", clientId);
    if (wasLast && OnLastClientGone) OnLastClientGone();
}

void ClientRegistry::Change(std::int32_t clientId, const std::function<void(ClientInfo&)>& change) {
    const std::lock_guard lock{mutex_};
    for (Client& client : clients_) {
        if (client.info.id == clientId) change(client.info);
    }
}

void ClientRegistry::SetCallback(std::int32_t clientId, std::shared_ptr<IVelServerCallback> callback) {
    const std::lock_guard lock{mutex_};
    for (Client& client : clients_) {
        if (client.info.id == clientId) client.callback.swap(callback);
    }
}

std::vector<ClientInfo> ClientRegistry::List() const {
    const std::lock_guard lock{mutex_};
    std::vector<ClientInfo> list;
    for (const Client& client : clients_) list.push_back(client.info);
    return list;
}

void ClientRegistry::Notify(std::int32_t targetId, const Notification& notification) const {
    const auto& [senderId, msg, wParam, lParam, sParam] = notification;
    const std::lock_guard lock{mutex_};
    for (const auto& [info, callback] : clients_) {
        if (!callback || (targetId != kAllClients && targetId != info.id)) continue;
        ServerTrace(
            "<%d> IVelServerCallback.OnMessage( [in]SenderID=%d, [in]Msg=%d, [in]WParam=%d, [in]LParam=%d, "
            "[in]SParam=\"%s\" )",
            info.id, senderId, msg, wParam, lParam, sParam);
        callback->OnMessage(senderId, msg, wParam, lParam, sParam);
    }
}

}  // namespace velmora
