// Accepts the clients of a listening socket and serves each on a thread of its own, until it is destroyed.
#pragma once

#include <atomic>
#include <functional>
#include <latch>
#include <list>
#include <thread>

#include "platform/os/io/socket.h"

namespace velmora {

class Acceptor {
public:
    // It must return soon after `stop` has become readable. An exception only ends that client.
    using Handler = std::function<void(StreamSocket client, int stop)>;

    Acceptor(ListeningSocket listener, Handler handler);
    // Waits for every handler.
    ~Acceptor();

    // When it returns newcomers are refused. Those that were accepted are still served.
    void StopListening();

private:
    struct Client {
        std::atomic<bool> finished = false;
        std::jthread thread;
    };

    void AcceptClients(ListeningSocket listener);
    void Start(Client& client, StreamSocket socket);

    const Handler handler_;
    LocalEvent stopListening_;
    std::latch listenerClosed_{1};
    LocalEvent stop_;
    std::jthread thread_;
};

}  // namespace velmora
