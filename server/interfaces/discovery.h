// How project servers are found on the LAN: the two datagrams, and the socket that announcer and listeners share.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/remote/net/udp_client_socket.h"

namespace velmora {

inline constexpr std::chrono::seconds kDiscoveryPeriod{10};

Bytes MakeServerQuery();
Bytes MakeServerAnnouncement(std::string_view computerName);
// The computer's name, or nothing for any other datagram.
std::optional<std::string> ParseServerAnnouncement(ByteView datagram);

// A socket on the discovery port. Any error closes it, a datagram too short for a code included;
// its owner opens it again at the next tick.
class TDiscoverySocket : public TUDPClientSocket {
public:
    TDiscoverySocket();

protected:
    virtual void DatagramReceived(ByteView /*datagram*/, IpAddress /*sender*/) {}

    void DoEvent(TTCPSocketEvent event) override;
    void DoError(int error, const std::string& message) override;
};

}  // namespace velmora
