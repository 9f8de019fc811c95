// Between our endpoints and the kernel's socket addresses.
// For the sources of platform/os.
#pragma once

#include <netinet/in.h>

#include <cstring>

#include "platform/os/io/address.h"

namespace velmora {

static_assert(sizeof(sockaddr) == sizeof(sockaddr_in));

inline sockaddr ToSocketAddress(Endpoint endpoint) {
    sockaddr_in internet{};
    internet.sin_family = AF_INET;
    internet.sin_port = htons(endpoint.port);
    internet.sin_addr.s_addr = htonl(endpoint.address.value);
    sockaddr address{};
    std::memcpy(&address, &internet, sizeof address);
    return address;
}

// All zero for an address of another family.
inline Endpoint ToEndpoint(const sockaddr& address) {
    if (address.sa_family != AF_INET) return {};
    sockaddr_in internet{};
    std::memcpy(&internet, &address, sizeof internet);
    return {.address = {ntohl(internet.sin_addr.s_addr)}, .port = ntohs(internet.sin_port)};
}

}  // namespace velmora
