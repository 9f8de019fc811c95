// Recognising this computer among host names and addresses, and finding ports by their service names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/io/address.h"

namespace velmora {

// Exactly "127.0.0.1" or "localhost", or the name under which users see this computer, in any letter case.
bool IsLocalHostName(std::string_view name);
std::string DisplayHostName(std::string_view name);
std::string ConnectHostName(std::string_view name);

// The host, a name or a dotted address, has an address of this computer. Looking a name up may take seconds.
bool IsLocalAddress(std::string_view host);
bool IsLocalSubnet(IpAddress address);

// A number as it is, a known service as its port, anything else as the default.
std::string ServicePortText(std::string_view service, std::string_view defaultPort, IpProtocol protocol);
// 0 when the text is neither a known service nor a port number.
std::uint16_t ServicePort(std::string_view service, IpProtocol protocol);

}  // namespace velmora
