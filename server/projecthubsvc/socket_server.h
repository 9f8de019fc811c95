// Listens for the project server's TCP clients and relays each on a thread of its own.
// Only Clients() may be called from other threads than the owner's.
#pragma once

#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/remote/acceptor.h"

namespace velmora {

struct SocketClient {
    Endpoint peer;
    std::chrono::system_clock::time_point connectTime;
};

class TSocketServer {
public:
    // A client that is silent for `idleLimit` is dropped.
    TSocketServer(IpAddress address, std::chrono::milliseconds idleLimit);

    // Listens unless it does already; a failure is silent, for the next call to try again.
    // Another valid port ends every connection first, and an invalid one is ignored.
    void SetPortAndOpen(int port);
    std::vector<SocketClient> Clients() const;

private:
    void Serve(StreamSocket client, int stop);

    Endpoint local_;
    const std::chrono::milliseconds idleLimit_;
    mutable std::mutex mutex_;
    std::list<SocketClient> clients_;
    std::optional<Acceptor> acceptor_;  // last: its threads use the rest
};

}  // namespace velmora
