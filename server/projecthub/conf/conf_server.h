// The configuration service: the TCP port at which nodes load their configuration and hear of changes.
// Each connection has a thread of its own, so that a stalled node holds up no other. The main thread calls this.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/remote/acceptor.h"

namespace velmora {

struct Hub;

class TConfServer {
public:
    explicit TConfServer(Hub& hub);
    ~TConfServer() { Close(); }

    // Listens if it does not yet, or moves to another port; "0" keeps the port. A failure is only logged.
    void StartListening(const std::string& port);
    // Ends every connection too.
    void Close();

private:
    void ServeClient(StreamSocket socket, int stop);

    Hub& hub_;
    std::string port_;
    std::atomic<int> lastClientNumber_ = 0;
    std::optional<Acceptor> acceptor_;
};

}  // namespace velmora
