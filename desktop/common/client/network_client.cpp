#include "desktop/common/client/network_client.h"

#include <algorithm>

#include "platform/base/collation.h"
#include "platform/remote/net/hosts.h"

namespace velmora {
namespace {

std::string SortKey(const FoundServer& server) {
    return server.address + '=' + server.computerName;
}

}  // namespace

bool TNetworkClient::Open() {
    nextTick_ = period_;
    return TDiscoverySocket::Open();
}

void TNetworkClient::HandleTimer() {
    if (!nextTick_.Passed()) return;
    nextTick_ = period_;
    if (IsOpen() || Open()) SendQuery();
}

void TNetworkClient::AddServer(const std::string& address, const std::string& computerName) {
    const auto parsed = IpAddress::Parse(address);
    if (!parsed || !IsLocalSubnet(*parsed)) return;
    Enter(address, computerName).heard = true;
    links_.Notify<TNetworkClientLink>([&](const TNetworkClientLink& link) {
        if (const TServerFoundEvent handler = link.OnServerFound) handler(address, computerName);
    });
    if (OnServerFound) OnServerFound(address, computerName);
}

void TNetworkClient::Assign(const TNetworkClient& source) {
    const std::vector<FoundServer> servers = source.servers_;
    servers_.clear();
    for (const FoundServer& server : servers) AddServer(server.address, server.computerName);
}

void TNetworkClient::LoadServers(std::string_view section, const TCustomIniFile& ini) {
    servers_.clear();
    for (const std::string& address : ini.ReadSection(section)) Enter(address, ini.ReadString(section, address));
}

void TNetworkClient::SaveServers(std::string_view section, TCustomIniFile& ini) const {
    for (const FoundServer& server : servers_) {
        if (server.heard && !server.computerName.empty()) ini.WriteString(section, server.address, server.computerName);
    }
}

void TNetworkClient::DatagramReceived(ByteView datagram, IpAddress sender) {
    if (const auto name = ParseServerAnnouncement(datagram)) AddServer(sender.Text(), *name);
}

FoundServer& TNetworkClient::Enter(const std::string& address, const std::string& computerName) {
    const FoundServer server{.address = address, .computerName = computerName};
    const std::string key = SortKey(server);
    const auto place = std::ranges::lower_bound(servers_, key, CaselessLess{}, SortKey);
    if (place != servers_.end() && EqualsNoCase(SortKey(*place), key)) return *place;
    return *servers_.insert(place, server);
}

TNetworkClient& NetworkClient() {
    static TNetworkClient client;
    return client;
}

}  // namespace velmora
