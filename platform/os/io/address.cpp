#include "platform/os/io/address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>

#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <thread>

#include "platform/os/cp1251.h"
#include "platform/os/io/socket_address.h"
#include "platform/os/system_call.h"

namespace velmora {
namespace {

constexpr std::size_t kServiceEntrySize = 4096;

// The resolver cannot be interrupted, so it runs on a thread that may outlive the caller's patience.
template <typename Answer, typename Lookup>
IoStatus AskResolver(Lookup lookup, WaitLimit limit, Answer& answer) {
    try {
        const auto done = std::make_shared<LocalEvent>();
        std::packaged_task<Answer()> task{std::move(lookup)};
        std::future<Answer> result = task.get_future();
        std::thread{[task = std::move(task), done]() mutable {
            task();
            done->Set();
        }}.detach();
        const IoStatus status = WaitFor(done->Fd(), limit);
        if (status == IoStatus::Ok) answer = result.get();
        return status;
    } catch (const std::system_error& error) {
        return FailBecause(error.code().value(), IoStatus::Error);
    }
}

struct NameAnswer {
    std::vector<IpAddress> addresses{};
    int error = kErrnoHostNotFound;
};

NameAnswer LookUpName(const std::string& name) {
    addrinfo wanted{};
    wanted.ai_family = AF_INET;
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* first = nullptr;
    const int result = ::getaddrinfo(name.c_str(), nullptr, &wanted, &first);
    if (result != 0) return {.error = result == EAI_AGAIN ? kErrnoLookupTryAgain : kErrnoHostNotFound};

    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list{first, ::freeaddrinfo};
    NameAnswer answer;
    for (const addrinfo* entry = first; entry != nullptr; entry = entry->ai_next) {
        const IpAddress address = ToEndpoint(*entry->ai_addr).address;
        if (std::ranges::count(answer.addresses, address) == 0) answer.addresses.push_back(address);
    }
    return answer;
}

std::optional<std::string> LookUpAddress(IpAddress address) {
    const sockaddr host = ToSocketAddress({.address = address});
    std::array<char, NI_MAXHOST> name{};
    if (::getnameinfo(&host, sizeof host, name.data(), name.size(), nullptr, 0, NI_NAMEREQD) != 0) return std::nullopt;
    return FromUtf8(name.data());
}

bool IsUpWithIpv4(const ifaddrs& entry) {
    const bool hasAddress = entry.ifa_addr != nullptr && entry.ifa_netmask != nullptr;
    return hasAddress && entry.ifa_addr->sa_family == AF_INET && (entry.ifa_flags & IFF_UP) != 0;
}

}  // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view dotted) {
    in_addr address{};
    if (::inet_pton(AF_INET, std::string{dotted}.c_str(), &address) != 1) return std::nullopt;
    return IpAddress{ntohl(address.s_addr)};
}

std::string IpAddress::Text() const {
    const in_addr address{htonl(value)};
    std::array<char, INET_ADDRSTRLEN> text{};
    return ::inet_ntop(AF_INET, &address, text.data(), text.size());
}

std::string Endpoint::Text() const {
    return address.Text() + ':' + std::to_string(port);
}

HostAddresses ResolveHost(std::string_view host, WaitLimit limit) {
    if (host.empty()) return FailBecause<HostAddresses>(kErrnoHostNotFound);
    if (const std::optional<IpAddress> address = IpAddress::Parse(host)) return {IoStatus::Ok, {*address}};

    NameAnswer answer;
    const IoStatus status = AskResolver([name = ToUtf8(host)] { return LookUpName(name); }, limit, answer);
    if (status == IoStatus::Ok && answer.addresses.empty()) return FailBecause<HostAddresses>(answer.error);
    return {status, std::move(answer.addresses)};
}

std::optional<std::string> ResolveAddress(IpAddress address, WaitLimit limit) {
    std::optional<std::string> name;
    const IoStatus status = AskResolver([address] { return LookUpAddress(address); }, limit, name);
    if (status == IoStatus::Ok && !name) errno = kErrnoHostNotFound;
    return name;
}

std::optional<std::uint16_t> FindServicePort(std::string_view service, IpProtocol protocol) {
    servent entry{};
    servent* found = nullptr;
    std::array<char, kServiceEntrySize> texts;
    const char* const protocolName = protocol == IpProtocol::Tcp ? "tcp" : "udp";
    ::getservbyname_r(std::string{service}.c_str(), protocolName, &entry, texts.data(), texts.size(), &found);
    if (found == nullptr) return std::nullopt;
    return ntohs(static_cast<std::uint16_t>(found->s_port));
}

std::vector<NetworkInterface> ListNetworkInterfaces() {
    ifaddrs* first = nullptr;
    if (::getifaddrs(&first) != 0) return {};
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list{first, ::freeifaddrs};

    std::vector<NetworkInterface> interfaces;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        if (!IsUpWithIpv4(*entry)) continue;
        interfaces.push_back({
            .name = entry->ifa_name,
            .address = ToEndpoint(*entry->ifa_addr).address,
            .mask = ToEndpoint(*entry->ifa_netmask).address,
            .canBroadcast = (entry->ifa_flags & IFF_BROADCAST) != 0,
        });
    }
    return interfaces;
}

bool IsOwnAddress(IpAddress address) {
    return address.IsLoopback() || std::ranges::count(ListNetworkInterfaces(), address, &NetworkInterface::address) > 0;
}

}  // namespace velmora
