// A client's connection to a server of remote objects, through the local socket or through TCP.
// Proxies may be called from any thread, one call at a time; once the connection is closed or lost, they throw
// ESocketConnectionError. The server's calls to our own objects run on the callback queue, never inside a call.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/os/io/socket.h"
#include "platform/remote/callback_queue.h"
#include "platform/remote/errors.h"
#include "platform/remote/remote_object.h"

namespace velmora {

inline constexpr std::chrono::minutes kDefaultCallTimeout{2};

struct RemoteOptions {
    std::chrono::milliseconds connectTimeout = std::chrono::seconds{30};
    // A call that passes its deadline ends the connection, since nobody knows what became of it.
    std::chrono::milliseconds callTimeout = kDefaultCallTimeout;
    std::chrono::milliseconds longCallTimeout = std::chrono::minutes{30};
    // A server that does not answer its probe within this is taken for gone. A call that waits for an answer that
    // is lost on the way learns it only from its own deadline: keep-alive stays silent while data is unacknowledged.
    std::chrono::milliseconds probeTimeout = std::chrono::seconds{10};
    // When set, each call carries a deadline this long after it is sent, on this computer's monotonic clock, past
    // which its server may refuse what it asks: only for a server of this computer.
    std::chrono::milliseconds carriedDeadline{0};
    int stop = kNoDescriptor;  // once readable, it ends every wait, and the connection with it
    std::shared_ptr<CallbackQueue> callbacks = CallbackQueue::Main();
    // Runs on the callback queue when the connection is found lost; not after Close. An idle connection is watched
    // only once it has passed an object to the server.
    std::function<void()> onLost;
};

class ClientSession;

// Whether a local connection starts the program of the class when none serves it.
enum class LocalServer { StartOnDemand, RunningOnly };

class RemoteConnection {
public:
    // These two throw ESocketConnectionError.
    static RemoteConnection OpenLocal(std::string_view className, RemoteOptions options = {},
                                      LocalServer server = LocalServer::StartOnDemand);
    static RemoteConnection OpenTcp(std::string_view host, std::uint16_t port, RemoteOptions options = {});

    RemoteConnection() = default;  // closed
    RemoteConnection(StreamSocket connected, RemoteOptions options);
    RemoteConnection(RemoteConnection&&) noexcept = default;
    RemoteConnection& operator=(RemoteConnection other) noexcept;
    ~RemoteConnection() { Close(); }

    // A new object of the class with this ID (in braces) or program ID.
    template <class I>
    std::shared_ptr<I> Create(std::string_view className) {
        return std::dynamic_pointer_cast<I>(CreateObject(className, I::Interface()));
    }

    bool IsConnected() const;
    // Ends a call that another thread is waiting in, and drops the callbacks that have not yet run.
    // The server releases everything that the connection held.
    void Close();

private:
    std::shared_ptr<RemoteObject> CreateObject(std::string_view className, const InterfaceInfo& interface);

    std::shared_ptr<ClientSession> session_;
};

}  // namespace velmora
