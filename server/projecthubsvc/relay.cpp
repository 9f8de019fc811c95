#include "server/projecthubsvc/relay.h"

#include "platform/remote/activation.h"
#include "platform/remote/session.h"
#include "server/interfaces/constants.h"
#include "server/projecthubsvc/local_peer.h"

namespace velmora {
namespace {

constexpr std::size_t kBufferSize = 128 << 10;
// Shorter than a client's deadline, so that the client is told the reason.
constexpr std::chrono::seconds kActivationTimeout{30};

bool Send(const StreamSocket& socket, const Message& message, WaitLimit limit) {
    Bytes packet;
    AppendPacket(packet, message);
    return socket.WriteAll(packet, limit).Ok();
}

// One direction: it reads only when all that it read before has been written.
class Pump {
public:
    Pump(const StreamSocket& from, const StreamSocket& to) : from_(from), to_(to) {}

    bool IsEmpty() const { return pending_.empty(); }
    ByteView Pending() const { return pending_; }
    WaitItem Wanted() const { return IsEmpty() ? WaitItem{from_.Fd()} : WaitItem{to_.Fd(), Readiness::Writable}; }

    // Both are false when the connection has ended.
    bool Read() {
        const IoResult read = from_.ReadSome(buffer_, {.deadline = kNoWait});
        pending_ = ByteView{buffer_}.first(read.count);
        return read.Ok() || read.status == IoStatus::Timeout;
    }

    bool Write() {
        const IoResult written = to_.WriteAll(pending_, {.deadline = kNoWait});
        pending_ = pending_.subspan(written.count);
        return written.Ok() || written.status == IoStatus::Timeout;
    }

private:
    const StreamSocket& from_;
    const StreamSocket& to_;
    Bytes buffer_ = Bytes(kBufferSize);
    ByteView pending_;
};

class Relay {
public:
    Relay(const StreamSocket& client, std::chrono::milliseconds idleLimit, int stop)
        : client_(client), idleLimit_(idleLimit), idleUntil_(idleLimit), stop_(stop) {}

    void Run() {
        while (Step()) {
        }
    }

private:
    bool Step() {
        enum { kStop, kUpward, kDownward };
        const int ready = WaitAny({stop_, upward_.Wanted(), downward_.Wanted()}, idleUntil_);
        if (ready == kUpward) return PassUpward();
        // The server's notices do not keep a silent client connected.
        return ready == kDownward && !idleUntil_.Passed() && PassDownward();
    }

    bool PassUpward() {
        if (upward_.IsEmpty()) {
            if (!upward_.Read()) return false;
            idleUntil_ = idleLimit_;
            for (ByteView unchecked = upward_.Pending(); !unchecked.empty();) scanner_.Next(unchecked);
        }
        return (server_ || ConnectToServer()) && upward_.Write();
    }

    bool PassDownward() { return (!downward_.IsEmpty() || downward_.Read()) && downward_.Write(); }

    bool ConnectToServer() {
        try {
            server_ = Activate(kAppServerClassId, {.deadline = kActivationTimeout, .stop = stop_});
        } catch (const ESocketConnectionError& error) {
            Send(client_, ConnectionErrorAnswer(error.what()), {.deadline = kNoWait});
            return false;
        }
        // The mark goes first and cannot be taken back, so nothing that the client sends can pass for a local one's.
        // It tells the server where the client is, and whether it is a user of this computer who may use the local
        // socket anyway.
        const std::string address = client_.PeerEndpoint().address.Text();
        const ByteView mark = AsBytes(address);
        const MessageKind kind = IsLocalSocketUser() ? MessageKind::RelayedLocal : MessageKind::Relayed;
        return Send(server_, {.kind = kind, .body = {mark.begin(), mark.end()}},
                    {.deadline = kActivationTimeout, .stop = stop_});
    }

    bool IsLocalSocketUser() const {
        const std::optional<uid_t> user = LocalPeerUser(client_);
        return user && MayConnectTo(*user, RequireClassFile(kAppServerClassId).SocketPath());
    }

    const StreamSocket& client_;
    StreamSocket server_;
    Pump upward_{client_, server_};
    Pump downward_{server_, client_};
    PacketScanner scanner_;
    std::chrono::milliseconds idleLimit_;
    Deadline idleUntil_;
    int stop_;
};

}  // namespace

void RelayClient(const StreamSocket& client, std::chrono::milliseconds idleLimit, int stop) {
    Relay{client, idleLimit, stop}.Run();
}

}  // namespace velmora
