#include "drivers/common/tcp_client.h"

#include "platform/os/last_error.h"

namespace velmora {

bool TcpClient::Connect(int port, int timeout) {
    if (connection_) return true;
    const auto fail = [&](std::string_view step, IoStatus status) {
        const int code = status == IoStatus::Timeout ? kErrorTimeout : SocketErrorFromErrno(errno);
        if (status != IoStatus::Stopped) log_.ErrorOnce(step, code);
        return false;
    };

    const int level = log_.NextAttemptLevel(kLogRuntime);
    log_.Print(level, "Looking up host address");
    const HostAddresses host = ResolveHost(log_.Name(), {.stop = stop_});
    if (host.status != IoStatus::Ok) return fail("Unable to lookup host", host.status);

    const IpAddress address = host.addresses.front();
    log_.Print(level, "Connecting to %s on port %d/tcp", address.Text(), port);
    StreamSocket socket;
    const std::optional<std::uint16_t> number = PortNumber(port);
    const IoStatus status =
        number ? socket.Connect({address, *number}, {Deadline::FromTimeout(timeout), stop_}) : IoStatus::Error;
    if (status == IoStatus::Error && IsSocketCreationError(errno)) return fail("Unable to create socket", status);
    if (status != IoStatus::Ok) return fail("Unable to connect to host", status);

    connection_.emplace(std::move(socket), log_, stop_);
    log_.ForgetFailures();
    log_.Print(kLogRuntime, "Connection established");
    return true;
}

void TcpClient::Close(CloseCause cause) {
    if (!connection_) return;
    connection_->Close(cause, "server");
    connection_.reset();
}

}  // namespace velmora
