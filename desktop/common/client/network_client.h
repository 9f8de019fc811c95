// Collects the project servers that announce themselves in this computer's subnets. It belongs to one thread, whose
// loop calls HandleReadable() when Fd() is readable and HandleTimer() when NextTick() has passed.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "desktop/common/client/receiver_list.h"
#include "platform/base/ini_file.h"
#include "platform/os/wait.h"
#include "server/interfaces/discovery.h"

namespace velmora {

struct FoundServer {
    std::string address;  // dotted
    std::string computerName;
    bool heard = false;  // during this run, and not just loaded from the settings

    bool operator==(const FoundServer&) const = default;
};

// Fires at every announcement, also of a known server.
using TServerFoundEvent = std::function<void(const std::string& serverName, const std::string& computerName)>;

class TNetworkClientLink : public Receiver {
public:
    TServerFoundEvent OnServerFound;
};

class TNetworkClient : public TDiscoverySocket {
public:
    explicit TNetworkClient(std::chrono::milliseconds period = kDiscoveryPeriod) : period_(period) {}

    TServerFoundEvent OnServerFound;

    // Starts the timer even when it fails: each tick opens a closed socket again.
    bool Open() override;
    Deadline NextTick() const { return nextTick_; }
    void HandleTimer();
    void SendQuery() { Broadcast(MakeServerQuery()); }

    // In the order of their addresses as texts; never pruned.
    const std::vector<FoundServer>& Servers() const { return servers_; }
    virtual void AddServer(const std::string& address, const std::string& computerName);
    void Assign(const TNetworkClient& source);
    void LoadServers(std::string_view section, const TCustomIniFile& ini);
    // Writes only those that were heard; the caller erases the section first.
    void SaveServers(std::string_view section, TCustomIniFile& ini) const;

    void AddLink(TNetworkClientLink& link) { links_.Add(link); }
    void RemoveLink(TNetworkClientLink& link) { links_.Remove(link); }

protected:
    void DatagramReceived(ByteView datagram, IpAddress sender) override;

private:
    FoundServer& Enter(const std::string& address, const std::string& computerName);

    std::chrono::milliseconds period_;
    Deadline nextTick_ = kForever;
    std::vector<FoundServer> servers_;
    ReceiverList links_;
};

// The program's one client, closed until somebody opens it.
TNetworkClient& NetworkClient();

}  // namespace velmora
