#include "drivers/common/tcp_server.h"

#include <tuple>
#include <unordered_map>

#include "drivers/common/exceptions.h"

namespace velmora {
namespace {

constexpr std::chrono::seconds kReapPeriod{1};

int NextClientId() {
    static std::atomic<int> last = 0;
    return ++last;
}

}  // namespace

TcpServer::TcpServer(std::string_view name, ThreadLabel label, int port, Conversation conversation, IpAddress local,
                     std::chrono::milliseconds linger, std::chrono::milliseconds firstRequestGrace)
    : log_{name},
      label_{label},
      local_{local},
      conversation_{std::move(conversation)},
      linger_{linger},
      firstRequestGrace_{firstRequestGrace},
      wantedPort_{port} {
    worker_.Start(
        log_, label_, [this] { Run(); }, [this] { StopListening(); });
}

void TcpServer::SetPort(int port) {
    if (wantedPort_.exchange(port) != port) worker_.Wake();
}

void TcpServer::WakeClients() const {
    const std::scoped_lock lock{mutex_};
    for (int slot = 0; slot < clients_.Used(); ++slot) {
        if (const auto client = clients_.At(slot)) client->worker.Wake();
    }
}

std::string TcpServer::ClientName(int slot) const {
    const std::scoped_lock lock{mutex_};
    const std::shared_ptr<const ServedClient> client = clients_.At(slot);
    return client ? client->log.Name() : log_.Name();
}

void TcpServer::Run() {
    constexpr int kCaller = 2;
    do {
        if (port_ != wantedPort_) StopListening();
        if (!listener_ && !Listen()) continue;

        const int ready = WaitAny({worker_.StopFd(), worker_.WakeFd(), listener_.Fd()}, kReapPeriod);
        if (ready == kWaitFailed) {
            ReportFailedWait(errno);
            continue;
        }
        if (std::exchange(waitFailing_, false)) log_.ForgetFailures();
        RemoveEndedClients();
        if (ready == kCaller) Accept();
    } while (worker_.Idle(listener_ ? kNoWait : Deadline{retryPeriod_}));
}

// The kernel refuses a wait only for want of memory or of descriptors, which passes: the listener and its clients stay,
// and the line goes on once the wait is taken again. The journal tells the first failure of a run.
void TcpServer::ReportFailedWait(int error) {
    waitFailing_ = true;
    log_.ErrorOnce("Unexpected server error", SocketErrorFromErrno(error));
    Pause({kReapPeriod, worker_.StopFd()});
}

bool TcpServer::Listen() {
    port_ = wantedPort_;
    log_.Print(log_.NextAttemptLevel(kLogInfo), "Opening port %d/tcp", port_);
    if (const std::optional<std::uint16_t> number = PortNumber(port_)) {
        listener_ = ListeningSocket::Listen({local_, *number});
    }
    if (!listener_) {
        const int error = errno;
        log_.ErrorOnce(IsSocketCreationError(error) ? "Unable to create server socket" : "Unable to start listening",
                       SocketErrorFromErrno(error));
        return false;
    }
    log_.ForgetFailures();
    log_.Print(kLogRuntime, "Listening on port %d/tcp started", port_);
    listening_ = true;
    return true;
}

void TcpServer::StopListening() {
    if (!listening_.exchange(false)) return;
    listener_.Close();
    for (int slot = 0; slot < clients_.Used(); ++slot) {
        if (const auto client = clients_.At(slot)) client->worker.RequestStop();
    }
    for (int slot = 0; slot < clients_.Used(); ++slot) {
        if (clients_.At(slot)) RemoveClient(slot);
    }
    log_.Print(kLogRuntime, "Listening on port %d/tcp stopped", port_);

    const std::scoped_lock lock{mutex_};
    clients_.Clear();
}

void TcpServer::Accept() {
    const int id = NextClientId();
    StreamSocket socket;
    const IoStatus status = listener_.Accept(socket, {.deadline = kNoWait});
    if (status == IoStatus::Timeout) return;  // the caller has already given up
    if (status != IoStatus::Ok) {
        log_.Error("Unable to accept connection", SocketErrorFromErrno(errno));
        // Out of descriptors, the caller stays in the backlog and would be reported again at once.
        Pause({kReapPeriod, worker_.StopFd()});
        return;
    }
    const IpAddress peer = socket.PeerEndpoint().address;
    const std::string address = peer.Text();
    log_.Print(kLogRuntime, "Connection from %s, client ID %d", address, id);
    if (!AddClient(StrPrintf("%s/%d", address, id), peer, std::move(socket))) {
        log_.Print(kLogError, "Connection from %s rejected", address);
        // Out of descriptors or threads, as the accept above can be: the next caller would fare no better at once.
        Pause({kReapPeriod, worker_.StopFd()});
    }
}

bool TcpServer::AddClient(std::string_view name, IpAddress peer, StreamSocket socket) {
    const int place = PlaceToFree(peer);
    if (const auto leaving = clients_.At(place)) {
        if (leaving->lingeringSince == 0)
            log_.Print(kLogInfo, "Client %s makes room for %s", leaving->log.Name(), name);
        RemoveClient(place);
    }
    if (clients_.IsFull()) {
        log_.Print(kLogError, "Server is full (%d clients)", kMaxClients);
        return false;
    }
    const auto start = [&](int slot) {
        const auto client = std::make_shared<ServedClient>(slot, name, peer, std::move(socket));
        ServedClient& own = *client;
        own.worker.Start(
            own.log, label_,
            [this, &own] {
                own.cause = conversation_(own);
                if (own.cause == CloseCause::Peer) return;
                own.lingeringSince = ++lingerings_;
                own.connection.Linger(static_cast<int>(linger_.count()));
            },
            [&own] { own.connection.Close(own.cause, "client"); });
        return client;
    };
    const int slot = FailOnException([&] {
        const std::scoped_lock lock{mutex_};
        return clients_.Add(start);
    });
    if (slot < 0) {
        log_.Error("Unable to start client thread", GetSystemError());
        return false;
    }
    log_.Print(kLogInfo, "Client %s added to the list", name);
    return true;
}

void TcpServer::RemoveEndedClients() {
    for (int slot = 0; slot < clients_.Used(); ++slot) {
        const auto client = clients_.At(slot);
        if (client && !client->worker.IsRunning()) RemoveClient(slot);
    }
}

// The client that makes room for a newcomer from `peer` when every place is taken; -1 while one is free, or when none
// may go. When the newcomer's address holds its share, it is one of that address's own. One that is being answered
// never goes. Of those that may go, one that we have ended and that waits for its client's close goes first, then one
// that has sent no complete request for longer than the grace since it came, then the rest; of each kind, one of the
// address that holds most places, of those one yet to ask within its grace before one that has asked, and then the
// one that has waited or been quiet longest.
int TcpServer::PlaceToFree(IpAddress peer) const {
    if (!clients_.IsFull()) return -1;
    std::unordered_map<std::uint32_t, int> held;
    for (int slot = 0; slot < clients_.Used(); ++slot) {
        if (const auto client = clients_.At(slot)) ++held[client->peer.value];
    }
    const bool atShare = held[peer.value] >= kAddressShare;

    const ServedClient::Clock::time_point now = ServedClient::Clock::now();
    enum class Kind { Ended, Silent, Other };
    using Rank = std::tuple<Kind, int, bool, std::int64_t>;  // sorts the first to go first
    const auto rank = [&](const ServedClient& client) {
        const int crowd = -held[client.peer.value];
        if (const std::uint64_t since = client.lingeringSince; since != 0) {
            return Rank{Kind::Ended, crowd, false, static_cast<std::int64_t>(since)};
        }
        if (const ServedClient::Clock::rep heard = client.lastRequest; heard != 0) {
            return Rank{Kind::Other, crowd, true, heard};
        }
        const ServedClient::Clock::rep came = client.accepted.time_since_epoch().count();
        return Rank{client.accepted + firstRequestGrace_ <= now ? Kind::Silent : Kind::Other, crowd, false, came};
    };
    int chosen = -1;
    Rank chosenRank{};
    for (int slot = 0; slot < clients_.Used(); ++slot) {
        const auto client = clients_.At(slot);
        if (!client || client->busy || (atShare && client->peer != peer)) continue;
        const Rank candidate = rank(*client);
        if (chosen < 0 || candidate < chosenRank) {
            chosen = slot;
            chosenRank = candidate;
        }
    }
    return chosen;
}

void TcpServer::RemoveClient(int slot) {
    const auto client = clients_.At(slot);
    client->worker.Stop();
    log_.Print(kLogInfo, "Client %s removed from the list", client->log.Name());

    const std::scoped_lock lock{mutex_};
    clients_.Take(slot);
}

}  // namespace velmora
