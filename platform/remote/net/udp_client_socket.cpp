#include "platform/remote/net/udp_client_socket.h"

#include <cerrno>

#include "platform/os/cp1251.h"
#include "platform/os/last_error.h"
#include "platform/remote/net/hosts.h"
#include "platform/remote/net/socket_errors.h"

namespace velmora {

bool TUDPClientSocket::Open() {
    Close();
    boundPort_ = ServicePort(Port, IpProtocol::Udp);
    if (boundPort_ == 0) {
        DoError(kOtherError, "Неправильный порт ("_cp + Port + ")");
        return false;
    }
    socket_ = DatagramSocket::Bind({kAnyAddress, boundPort_}, {.broadcast = true, .sharePort = true});
    if (!socket_) {
        ReportErrno();
        return false;
    }
    DoEvent(TTCPSocketEvent::seBind);
    return true;
}

bool TUDPClientSocket::Close() {
    if (!IsOpen()) return false;
    // The event comes while the descriptor still exists, so that a loop can stop watching it in time.
    const DatagramSocket closing = std::move(socket_);
    DoEvent(TTCPSocketEvent::seClose);
    return true;
}

void TUDPClientSocket::HandleReadable() {
    try {
        if (IsOpen()) DoEvent(TTCPSocketEvent::seRead);
    } catch (const std::exception& error) {
        DoError(kOtherError, error.what());
    }
}

std::optional<ByteView> TUDPClientSocket::ReceiveFrom(std::span<std::byte> buffer, IpAddress& sender) {
    Endpoint from;
    const IoResult received = socket_.ReceiveFrom(buffer, from, {.deadline = kNoWait});
    if (!received.Ok()) {
        if (received.status != IoStatus::Timeout) ReportErrno();
        return std::nullopt;
    }
    sender = from.address;
    return buffer.first(received.count);
}

bool TUDPClientSocket::SendTo(ByteView datagram, IpAddress address) {
    if (socket_.SendTo(datagram, {address, boundPort_})) return true;
    if (errno != EAGAIN) ReportErrno();
    return false;
}

int TUDPClientSocket::Broadcast(ByteView datagram) {
    int sent = 0;
    for (const NetworkInterface& network : ListNetworkInterfaces()) {
        if (!IsOpen()) break;  // by the handler of an error
        if ((network.canBroadcast || network.address.IsLoopback()) && SendTo(datagram, network.Broadcast())) ++sent;
    }
    return sent;
}

void TUDPClientSocket::DoEvent(TTCPSocketEvent event) {
    if (OnEvent) OnEvent(event);
}

void TUDPClientSocket::DoError(int error, const std::string& message) {
    if (OnError) OnError(error, message);
}

void TUDPClientSocket::ReportErrno() {
    const int code = SocketErrorFromErrno(errno);
    DoError(code, WinSockErrorText(code));
}

}  // namespace velmora
