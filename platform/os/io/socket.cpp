#include "platform/os/io/socket.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "platform/os/files.h"
#include "platform/os/io/socket_address.h"
#include "platform/os/system_call.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;
constexpr int kKeepAliveProbes = 3;
constexpr std::chrono::milliseconds kFullBacklogPause{5};

Descriptor NewSocket(int family, int type) {
    return Descriptor{::socket(family, type | kSocketFlags, 0)};
}

// TCP_RTO_MAX_MS, which the C library's headers do not name yet.
constexpr int kTcpResendPauseLimit = 44;

bool SetOption(int fd, int level, int option, int value = 1) {
    return ::setsockopt(fd, level, option, &value, sizeof value) == 0;
}

bool BindTo(const Descriptor& socket, Endpoint local) {
    const sockaddr address = ToSocketAddress(local);
    return ::bind(socket.Fd(), &address, sizeof address) == 0;
}

Endpoint AskEndpoint(int fd, decltype(::getsockname)* ask) {
    sockaddr address{};
    socklen_t length = sizeof address;
    return ask(fd, &address, &length) == 0 ? ToEndpoint(address) : Endpoint{};
}

// Calls bind or connect. An address holds only 107 characters, so a longer path is reached through its open folder.
bool CallWithPath(decltype(::connect)* call, const Descriptor& socket, const fs::path& path) {
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    std::string name = path.native();
    Descriptor folder;
    if (name.size() >= sizeof address.sun_path) {
        folder = Descriptor{::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
        if (!folder) return false;
        name = "/proc/self/fd/" + std::to_string(folder.Fd()) + '/' + path.filename().native();
    }
    if (name.empty()) return FailBecause(EINVAL);
    if (name.size() >= sizeof address.sun_path) return FailBecause(ENAMETOOLONG);
    name.copy(address.sun_path, name.size());
    return call(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool IsAbandonedSocket(const fs::path& path) {
    std::error_code error;
    if (!fs::is_socket(path, error)) return false;
    return !CallWithPath(::connect, NewSocket(AF_UNIX, SOCK_STREAM), path) && errno == ECONNREFUSED;
}

// A client that gave up, or whose network failed, before we took it is no fault of the listener.
bool ConcernsOnlyTheClient(int error) {
    constexpr int kErrors[] = {EAGAIN, EINTR,       ECONNABORTED, EPROTO,      ENETDOWN,
                               ENONET, ENETUNREACH, EHOSTDOWN,    EHOSTUNREACH};
    return std::ranges::count(kErrors, error) > 0;
}

}  // namespace

IoStatus StreamSocket::Connect(Endpoint peer, WaitLimit limit, IpAddress from) {
    if (!BeginConnect(peer, from)) return IoStatus::Error;
    const IoStatus status = WaitFor({Fd(), Readiness::Writable}, limit);
    if (status == IoStatus::Ok) return FinishConnect() ? IoStatus::Ok : IoStatus::Error;
    Close();
    return status;
}

IoStatus StreamSocket::Connect(std::string_view host, std::uint16_t port, WaitLimit limit) {
    Close();
    const HostAddresses found = ResolveHost(host, limit);
    IoStatus status = found.status;
    for (const IpAddress address : found.addresses) {
        status = Connect({.address = address, .port = port}, limit);
        if (status != IoStatus::Error) break;
    }
    return status;
}

IoStatus StreamSocket::ConnectLocal(const fs::path& path, WaitLimit limit) {
    Close();
    Descriptor socket = NewSocket(AF_UNIX, SOCK_STREAM);
    if (!socket) return IoStatus::Error;
    while (!CallWithPath(::connect, socket, path)) {
        // The listener's backlog is full, and there is nothing to poll for that.
        if (errno != EAGAIN) return IoStatus::Error;
        if (limit.deadline.Passed()) return FailBecause(ETIMEDOUT, IoStatus::Timeout);
        if (!Pause({kFullBacklogPause, limit.stop})) return FailBecause(ECANCELED, IoStatus::Stopped);
    }
    *this = StreamSocket{std::move(socket)};
    return IoStatus::Ok;
}

bool StreamSocket::BeginConnect(Endpoint peer, IpAddress from) {
    Close();
    Descriptor socket = NewSocket(AF_INET, SOCK_STREAM);
    if (!socket || !SetOption(socket.Fd(), IPPROTO_TCP, TCP_NODELAY)) return false;
    if (from != kAnyAddress && !BindTo(socket, {.address = from})) return false;
    const sockaddr address = ToSocketAddress(peer);
    if (::connect(socket.Fd(), &address, sizeof address) != 0 && errno != EINPROGRESS) return false;
    *this = StreamSocket{std::move(socket)};
    return true;
}

bool StreamSocket::FinishConnect() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(Fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    // A client that keeps calling a silent port of its own machine can be given that very port, and meet itself.
    if (error == 0 && LocalEndpoint() == PeerEndpoint()) error = ECONNREFUSED;
    if (error == 0) return true;
    Close();
    return FailBecause(error);
}

Endpoint StreamSocket::LocalEndpoint() const {
    return AskEndpoint(Fd(), ::getsockname);
}

Endpoint StreamSocket::PeerEndpoint() const {
    return AskEndpoint(Fd(), ::getpeername);
}

bool StreamSocket::EnableKeepAlive(std::chrono::seconds idle) const {
    const int idleSeconds = static_cast<int>(idle.count());
    return SetOption(Fd(), SOL_SOCKET, SO_KEEPALIVE) && SetOption(Fd(), IPPROTO_TCP, TCP_KEEPIDLE, idleSeconds) &&
           SetOption(Fd(), IPPROTO_TCP, TCP_KEEPINTVL, std::max(1, idleSeconds / kKeepAliveProbes)) &&
           SetOption(Fd(), IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
}

bool StreamSocket::ResendPromptly() const {
    constexpr int kLongestResendPause = 1'000;  // ms, the least the kernel takes
    // What the usual backoff takes over its 15 resends (net.ipv4.tcp_retries2): 0.2 s doubling up to 2 min.
    constexpr int kGiveUpAfter = 924'600;  // ms
    return SetOption(Fd(), IPPROTO_TCP, kTcpResendPauseLimit, kLongestResendPause) &&
           SetOption(Fd(), IPPROTO_TCP, TCP_USER_TIMEOUT, kGiveUpAfter);
}

std::optional<std::size_t> StreamSocket::Unacknowledged() const {
    int unacknowledged = 0;
    if (::ioctl(Fd(), SIOCOUTQ, &unacknowledged) != 0 || unacknowledged < 0) return {};
    return static_cast<std::size_t>(unacknowledged);
}

void StreamSocket::ShutdownWriting() const {
    ::shutdown(Fd(), SHUT_WR);
}

void StreamSocket::DiscardUnsent() const {
    const linger reset{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

void StreamSocket::Shutdown() const {
    ::shutdown(Fd(), SHUT_RDWR);
}

ListeningSocket ListeningSocket::Listen(Endpoint local) {
    ListeningSocket listener;
    listener.descriptor_ = NewSocket(AF_INET, SOCK_STREAM);
    if (!listener || !SetOption(listener.Fd(), SOL_SOCKET, SO_REUSEADDR)) return {};
    if (!SetOption(listener.Fd(), IPPROTO_TCP, TCP_NODELAY)) return {};  // accepted sockets inherit it
    if (!BindTo(listener.descriptor_, local) || ::listen(listener.Fd(), SOMAXCONN) != 0) return {};
    return listener;
}

ListeningSocket ListeningSocket::ListenLocal(const fs::path& path, fs::perms permissions) {
    // Of two servers that start together, neither may take the other's new socket for a dead one's.
    const Descriptor turn = OpenLockedFile(path.native() + ".lock", FileAccess::Keep, FileLock::Exclusive, kForever);
    if (!turn) return {};
    if (IsAbandonedSocket(path)) ::unlink(path.c_str());

    ListeningSocket listener;
    listener.descriptor_ = NewSocket(AF_UNIX, SOCK_STREAM);
    if (!listener || !CallWithPath(::bind, listener.descriptor_, path)) return {};
    // Nobody can connect before listen, so the permissions are in force for the first client.
    if (::chmod(path.c_str(), static_cast<mode_t>(permissions)) != 0) return {};
    if (::listen(listener.Fd(), SOMAXCONN) != 0) return {};
    return listener;
}

Endpoint ListeningSocket::LocalEndpoint() const {
    return AskEndpoint(Fd(), ::getsockname);
}

IoStatus ListeningSocket::Accept(StreamSocket& client, WaitLimit limit) const {
    while (true) {
        if (const IoStatus status = WaitFor(Fd(), limit); status != IoStatus::Ok) return status;
        if (Descriptor socket{::accept4(Fd(), nullptr, nullptr, kSocketFlags)}; socket) {
            client = StreamSocket{std::move(socket)};
            return IoStatus::Ok;
        }
        if (!ConcernsOnlyTheClient(errno)) return IoStatus::Error;
    }
}

DatagramSocket DatagramSocket::Bind(Endpoint local, DatagramOptions options) {
    DatagramSocket socket;
    socket.descriptor_ = NewSocket(AF_INET, SOCK_DGRAM);
    if (!socket) return {};
    if (options.broadcast && !SetOption(socket.Fd(), SOL_SOCKET, SO_BROADCAST)) return {};
    if (options.sharePort && !SetOption(socket.Fd(), SOL_SOCKET, SO_REUSEADDR)) return {};
    if (!BindTo(socket.descriptor_, local)) return {};
    return socket;
}

Endpoint DatagramSocket::LocalEndpoint() const {
    return AskEndpoint(Fd(), ::getsockname);
}

bool DatagramSocket::SendTo(std::span<const std::byte> datagram, Endpoint peer) const {
    const sockaddr address = ToSocketAddress(peer);
    return ::sendto(Fd(), datagram.data(), datagram.size(), MSG_NOSIGNAL, &address, sizeof address) >= 0;
}

IoResult DatagramSocket::ReceiveFrom(std::span<std::byte> buffer, Endpoint& sender, WaitLimit limit) const {
    while (true) {
        if (const IoStatus status = WaitFor(Fd(), limit); status != IoStatus::Ok) return {.status = status};
        sockaddr address{};
        socklen_t length = sizeof address;
        const ssize_t count = ::recvfrom(Fd(), buffer.data(), buffer.size(), 0, &address, &length);
        if (count >= 0) {
            sender = ToEndpoint(address);
            return {.count = static_cast<std::size_t>(count)};
        }
        if (errno != EAGAIN) return {.status = IoStatus::Error};
    }
}

}  // namespace velmora
