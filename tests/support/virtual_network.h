// Several hosts inside the sandbox: network namespaces joined by veth to two switches, networks A (10.77.0.0/24) and
// B (10.77.1.0/24). The test's own host is .1 on both. Begin such a test with SKIP_UNLESS_ISOLATED; failures throw.
#pragma once

#include <deque>
#include <string>

#include "platform/os/descriptor.h"
#include "platform/os/io/address.h"

namespace velmora {

enum class Lan { A, B };

// While it lives the calling thread is on another host. Sockets, threads and children made meanwhile stay there.
class [[nodiscard]] HostVisit {
public:
    explicit HostVisit(int networkNamespace);
    HostVisit(const HostVisit&) = delete;
    HostVisit& operator=(const HostVisit&) = delete;
    ~HostVisit();

private:
    Descriptor origin_;
};

class VirtualHost {
public:
    explicit VirtualHost(int number);
    VirtualHost(const VirtualHost&) = delete;
    VirtualHost& operator=(const VirtualHost&) = delete;
    ~VirtualHost();

    IpAddress Address(Lan lan = Lan::A) const;
    HostVisit Enter() const { return HostVisit{namespace_.Fd()}; }

    // Pulls the host's cable out of the switch, or plugs it back. Packets are lost without a word.
    void SetConnected(bool connected, Lan lan = Lan::A) const;
    // Drops every packet that comes to the host or leaves it, or only those that leave it, on both networks, with
    // nftables; or stops doing so. The cable stays in: neither end is told.
    enum class Dropped { Nothing, Everything, Outgoing };
    void SetFirewalled(Dropped dropped) const;
    // Drops the packets that the nftables match picks, coming in or going out; SetFirewalled(Nothing) ends it.
    void DropMatching(bool incoming, std::string_view match) const;

private:
    std::string SwitchPort(Lan lan) const;

    int number_;
    Descriptor namespace_;
};

// One at a time. Hosts share the file system: give each its own VELMORA_HOME.
class VirtualNetwork {
public:
    VirtualNetwork();
    ~VirtualNetwork();

    static IpAddress OwnAddress(Lan lan = Lan::A);
    const VirtualHost& AddHost();  // .2, .3 and so on

private:
    std::deque<VirtualHost> hosts_;
};

}  // namespace velmora
