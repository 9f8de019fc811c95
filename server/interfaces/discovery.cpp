#include "server/interfaces/discovery.h"

#include <array>

#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/remote/net/hosts.h"

namespace velmora {
namespace {

constexpr std::int32_t kQueryCode = 131;
constexpr std::int32_t kAnnouncementCode = 132;
constexpr std::size_t kMaxSentName = 255;
constexpr std::size_t kMaxReceivedName = 256;
constexpr std::size_t kMaxDatagramSize = 1024;

}  // namespace

Bytes MakeServerQuery() {
    Bytes datagram;
    ByteWriter{datagram}.I32Le(kQueryCode).I32Le(0);
    return datagram;
}

Bytes MakeServerAnnouncement(std::string_view computerName) {
    const std::string_view name = computerName.substr(0, kMaxSentName);
    Bytes datagram;
    ByteWriter{datagram}.I32Le(kAnnouncementCode).I32Le(static_cast<std::int32_t>(name.size()) + 1).Text(name).U8(0);
    return datagram;
}

std::optional<std::string> ParseServerAnnouncement(ByteView datagram) {
    ByteReader in{datagram};
    if (in.I32Le() != kAnnouncementCode) return std::nullopt;
    in.Skip(sizeof(std::int32_t));  // the name's zero ends it, whatever length is claimed
    const std::string_view name = AsText(in.TakeRest()).substr(0, kMaxReceivedName);
    return std::string{name.substr(0, name.find('\0'))};
}

TDiscoverySocket::TDiscoverySocket() {
    Port = ServicePortText("vel4_conf", "8717", IpProtocol::Udp);
}

void TDiscoverySocket::DoEvent(TTCPSocketEvent event) {
    TUDPClientSocket::DoEvent(event);
    if (event != TTCPSocketEvent::seRead) return;
    std::array<std::byte, kMaxDatagramSize> buffer;
    IpAddress sender;
    const std::optional<ByteView> datagram = ReceiveFrom(buffer, sender);
    if (!datagram) return;
    if (datagram->size() >= sizeof kQueryCode) return DatagramReceived(*datagram, sender);
    DoError(kOtherError,
            Format("Неправильный размер сообщения (%0.0n байт)"_cp, static_cast<double>(datagram->size())));
}

void TDiscoverySocket::DoError(int error, const std::string& message) {
    TUDPClientSocket::DoError(error, message);
    Close();
}

}  // namespace velmora
