// IPv4 addresses, the look-up of names, and the machine's own interfaces.
// Addresses and ports are numbers in host order everywhere: 127.0.0.1 is 0x7F000001.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/wait.h"

namespace velmora {

struct VELMORA_API IpAddress {
    std::uint32_t value = 0;

    static std::optional<IpAddress> Parse(std::string_view dotted);
    std::string Text() const;
    constexpr bool IsLoopback() const { return value >> 24 == 127; }

    friend constexpr auto operator<=>(const IpAddress&, const IpAddress&) = default;
};

inline constexpr IpAddress kAnyAddress{0};
inline constexpr IpAddress kLoopbackAddress{0x7F000001};
inline constexpr IpAddress kBroadcastAddress{0xFFFFFFFF};

struct VELMORA_API Endpoint {
    IpAddress address{};
    std::uint16_t port = 0;

    std::string Text() const;  // "10.0.0.1:502"

    friend constexpr auto operator<=>(const Endpoint&, const Endpoint&) = default;
};

// A failed look-up has no errno of its own, so it leaves one of these socket error numbers there.
inline constexpr int kErrnoHostNotFound = 11001;
inline constexpr int kErrnoLookupTryAgain = 11002;

struct HostAddresses {
    IoStatus status = IoStatus::Error;
    std::vector<IpAddress> addresses{};  // not empty when the status is Ok
};

// A dotted address answers at once. A look-up that is given up is left to end by itself.
VELMORA_API HostAddresses ResolveHost(std::string_view host, WaitLimit limit);
VELMORA_API std::optional<std::string> ResolveAddress(IpAddress address, WaitLimit limit);

enum class IpProtocol { Tcp, Udp };

VELMORA_API std::optional<std::uint16_t> FindServicePort(std::string_view service, IpProtocol protocol);

struct NetworkInterface {
    std::string name;
    IpAddress address;
    IpAddress mask;
    bool canBroadcast = false;

    IpAddress Broadcast() const { return {address.value | ~mask.value}; }
    bool Reaches(IpAddress other) const { return ((address.value ^ other.value) & mask.value) == 0; }
};

// One entry for each address of each interface that is up, loopback included.
VELMORA_API std::vector<NetworkInterface> ListNetworkInterfaces();

VELMORA_API bool IsOwnAddress(IpAddress address);

}  // namespace velmora
