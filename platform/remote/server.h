// Serves remote objects on the local socket of their class. Each connection has a thread of its own, on which its
// objects are created, called one call at a time, and released, at the latest when the connection ends.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/io/socket.h"
#include "platform/remote/errors.h"
#include "platform/remote/interface.h"
#include "platform/remote/remote_object.h"

namespace velmora {

class Acceptor;

inline constexpr char kLocalClientAddress[] = "127.0.0.1";

// For the objects that a connection's thread creates: the address of its client, as the relay of a TCP client gives
// it, or kLocalClientAddress for a client of the local socket.
std::string ServedClientAddress();
// True for a client of the local socket, which is confined to the program's owner and group, and for one that came
// through TCP whose relay found it to be a user of this computer who may use that socket too. Any other client that
// came through TCP is one of another computer, whatever its address.
bool ServedClientIsLocalUser();

// For the objects that a connection's thread calls: the deadline that the call being served carries, past which the
// client no longer waits for it; none for a call that carries none.
std::optional<std::chrono::steady_clock::time_point> ServedCallDeadline();

// The largest call that a server takes; results have no limit.
inline constexpr std::size_t kMaxRequestSize = 256 << 20;

class RemoteServer {
public:
    struct Factory {
        std::string classId;
        const InterfaceInfo* interface;
        std::function<std::shared_ptr<RemoteObject>()> create;
    };

    // Decides whether a client may make a call, before the member runs: it refuses it by throwing. Given the
    // arguments, which have been found sound, so that it may read what the call acts on.
    using CallGate = std::function<void(RemoteObject& object, const InterfaceInfo& interface, MemberId member,
                                        WireReader arguments)>;

    RemoteServer();
    ~RemoteServer();

    // Before Start. Without one, every call that an object knows runs.
    void SetCallGate(CallGate gate) { gate_ = std::move(gate); }

    // Before Start. The class's program ID and its leave for TCP clients come from its class file.
    template <class I>
    void RegisterClass(std::string_view classId, std::function<std::shared_ptr<I>()> create) {
        factories_.push_back(
            {.classId = std::string{classId}, .interface = &I::Interface(), .create = std::move(create)});
    }

    // Listens on the socket of the first registered class.
    // Throws ESocketConnectionError, also when another server of this home listens there.
    void Start();
    // From then on a newcomer starts another server.
    void StopListening();
    // Waits for the calls under way, then ends every connection. Notices sent before it have gone out, except to a
    // client that had stopped reading. Not to be called from a connection's thread.
    void Stop();

    // Serves one connection on the calling thread, until it ends or `stop` becomes readable.
    void Serve(StreamSocket client, int stop) const;

private:
    std::vector<Factory> factories_;
    CallGate gate_;
    std::unique_ptr<Acceptor> acceptor_;
};

}  // namespace velmora
