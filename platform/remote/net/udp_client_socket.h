// A broadcasting UDP socket that reports through events and never throws. It belongs to one thread, whose loop
// watches Fd() and calls HandleReadable(); the descriptor changes with each seBind and seClose.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/os/bytes.h"
#include "platform/os/io/socket.h"

namespace velmora {

enum class TTCPSocketEvent { seBind, seRead, seClose };

class TUDPClientSocket {
public:
    virtual ~TUDPClientSocket() = default;

    std::string Port;  // a number or a service name
    std::function<void(TTCPSocketEvent event)> OnEvent;
    std::function<void(int error, const std::string& message)> OnError;

    // Binds to the port on every address, beside others that do the same.
    virtual bool Open();
    // True when it was open.
    bool Close();
    bool IsOpen() const { return static_cast<bool>(socket_); }
    int Fd() const { return socket_.Fd(); }
    void HandleReadable();

    // One datagram, cut to the buffer. Nothing when none waits, or after reporting an error.
    std::optional<ByteView> ReceiveFrom(std::span<std::byte> buffer, IpAddress& sender);
    // To the bound port. False when the datagram did not go out.
    bool SendTo(ByteView datagram, IpAddress address);
    // To loopback and to the subnet of every interface that can broadcast; gives the number of datagrams sent.
    int Broadcast(ByteView datagram);

protected:
    // The error number of a fault that is not the socket's.
    static constexpr int kOtherError = -1;

    virtual void DoEvent(TTCPSocketEvent event);
    virtual void DoError(int error, const std::string& message);

private:
    void ReportErrno();

    DatagramSocket socket_;
    std::uint16_t boundPort_ = 0;
};

}  // namespace velmora
