#include "server/projecthubsvc/socket_server.h"

#include <utility>

#include "platform/base/scope_exit.h"
#include "server/interfaces/socket_settings.h"
#include "server/projecthubsvc/relay.h"

namespace velmora {
namespace {

// A client whose computer has vanished must not keep its locks until the idle limit.
constexpr std::chrono::seconds kKeepAliveIdle{60};

}  // namespace

TSocketServer::TSocketServer(IpAddress address, std::chrono::milliseconds idleLimit)
    : local_{address, FindServicePort("vel4_midas", IpProtocol::Tcp).value_or(kDefaultSocketServerPort)},
      idleLimit_(idleLimit) {}

void TSocketServer::SetPortAndOpen(int port) {
    if (port > 0 && std::in_range<std::uint16_t>(port) && port != local_.port) {
        acceptor_.reset();
        local_.port = static_cast<std::uint16_t>(port);
    }
    if (acceptor_) return;
    if (ListeningSocket listener = ListeningSocket::Listen(local_)) {
        acceptor_.emplace(std::move(listener), std::bind_front(&TSocketServer::Serve, this));
    }
}

std::vector<SocketClient> TSocketServer::Clients() const {
    const std::lock_guard lock{mutex_};
    return {clients_.begin(), clients_.end()};
}

void TSocketServer::Serve(StreamSocket client, int stop) {
    std::unique_lock lock{mutex_};
    const auto entry = clients_.insert(clients_.end(), {client.PeerEndpoint(), std::chrono::system_clock::now()});
    lock.unlock();
    const ScopeExit unlist{[&] {
        lock.lock();
        clients_.erase(entry);
    }};
    client.EnableKeepAlive(kKeepAliveIdle);
    RelayClient(client, idleLimit_, stop);
}

}  // namespace velmora
