#include "platform/remote/net/hosts.h"

#include <algorithm>
#include <charconv>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kLoopbackText = "127.0.0.1";
constexpr std::string_view kThisComputer = "Мой компьютер"_cp;
constexpr std::chrono::seconds kLookupTimeout{10};

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    std::uint16_t port = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, port);
    return parsed.ec == std::errc{} && parsed.ptr == end ? std::optional{port} : std::nullopt;
}

}  // namespace

bool IsLocalHostName(std::string_view name) {
    return name == kLoopbackText || name == "localhost" || EqualsNoCase(name, kThisComputer);
}

std::string DisplayHostName(std::string_view name) {
    return std::string{IsLocalHostName(name) ? kThisComputer : name};
}

std::string ConnectHostName(std::string_view name) {
    return std::string{IsLocalHostName(name) ? kLoopbackText : name};
}

bool IsLocalAddress(std::string_view host) {
    const auto isLocal = [](IpAddress address) { return address.IsLoopback() || IsOwnAddress(address); };
    return !host.empty() && std::ranges::any_of(ResolveHost(host, {.deadline = kLookupTimeout}).addresses, isLocal);
}

bool IsLocalSubnet(IpAddress address) {
    return std::ranges::any_of(ListNetworkInterfaces(),
                               [&](const NetworkInterface& network) { return network.Reaches(address); });
}

std::string ServicePortText(std::string_view service, std::string_view defaultPort, IpProtocol protocol) {
    if (ParsePort(service)) return std::string{service};
    const std::optional<std::uint16_t> port = FindServicePort(service, protocol);
    return port ? std::to_string(*port) : std::string{defaultPort};
}

std::uint16_t ServicePort(std::string_view service, IpProtocol protocol) {
    return ParsePort(ServicePortText(service, {}, protocol)).value_or(0);
}

}  // namespace velmora
