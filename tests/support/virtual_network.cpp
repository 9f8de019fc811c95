#include "tests/support/virtual_network.h"

#include <sched.h>

#include <stdexcept>

#include "platform/os/files.h"
#include "tests/support/child_process.h"
#include "tests/support/must.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr Lan kLans[] = {Lan::A, Lan::B};
constexpr int kOwnNumber = 1;

IpAddress AddressOn(Lan lan, int hostNumber) {
    constexpr std::uint32_t kNetworkA = 0x0A4D0000;  // 10.77.0.0
    constexpr std::uint32_t kNetworkB = 0x0A4D0100;  // 10.77.1.0
    return {(lan == Lan::A ? kNetworkA : kNetworkB) + static_cast<std::uint32_t>(hostNumber)};
}

// Of every host's interface; on the test's own host that interface is the switch.
std::string InterfaceName(Lan lan) {
    return lan == Lan::A ? "lanA" : "lanB";
}

Descriptor OpenOwnNamespace() {
    return Must(OpenFile("/proc/thread-self/ns/net", FileAccess::Read), "open the network namespace");
}

Descriptor NewNamespace() {
    const Descriptor origin = OpenOwnNamespace();
    const HostVisit returnTicket{origin.Fd()};
    Must(::unshare(CLONE_NEWNET) == 0, "create a network namespace");
    return OpenOwnNamespace();
}

// One command of ip(8) a line.
ProgramResult TryIp(const std::string& commands) {
    return RunProgram({"/bin/ip", "-batch", "-"}, commands + '\n');
}

void Ip(const std::string& commands) {
    const ProgramResult result = TryIp(commands);
    if (result.exitCode != 0) throw std::runtime_error{"ip " + commands + ": " + result.errors};
}

void RaiseInterfaces(int hostNumber) {
    std::string commands = "link set lo up\n";
    for (const Lan lan : kLans) {
        commands += "address add " + AddressOn(lan, hostNumber).Text() + "/24 brd + dev " + InterfaceName(lan) + '\n';
        commands += "link set " + InterfaceName(lan) + " up\n";
    }
    // Without a default route nothing can be sent to 255.255.255.255.
    Ip(commands + "route add default dev " + InterfaceName(Lan::A));
}

}  // namespace

HostVisit::HostVisit(int networkNamespace) : origin_{OpenOwnNamespace()} {
    Must(::setns(networkNamespace, CLONE_NEWNET) == 0, "enter a host");
}

HostVisit::~HostVisit() {
    ::setns(origin_.Fd(), CLONE_NEWNET);
}

VirtualHost::VirtualHost(int number) : number_{number}, namespace_{NewNamespace()} {
    const std::string place = "/proc/" + std::to_string(CurrentProcessId()) + "/fd/" + std::to_string(namespace_.Fd());
    for (const Lan lan : kLans) {
        Ip("link add " + SwitchPort(lan) + " up type veth peer name " + InterfaceName(lan) + " netns " + place);
    }
    {
        const HostVisit visit = Enter();
        RaiseInterfaces(number_);
    }
    for (const Lan lan : kLans) SetConnected(true, lan);
}

VirtualHost::~VirtualHost() {
    for (const Lan lan : kLans) TryIp("link delete " + SwitchPort(lan));
}

IpAddress VirtualHost::Address(Lan lan) const {
    return AddressOn(lan, number_);
}

void VirtualHost::SetConnected(bool connected, Lan lan) const {
    Ip("link set " + SwitchPort(lan) + (connected ? " master " + InterfaceName(lan) : " nomaster"));
    if (!connected) return;
    // The kernel learns of the carrier in the background, and until then the switch drops everything.
    const auto portDetails = [&] {
        return RunProgram({"/bin/ip", "-details", "link", "show", SwitchPort(lan)}).output;
    };
    Must(WaitUntil([&] { return portDetails().find("state forwarding") != std::string::npos; }), "plug a host in");
    TryIp("link show " + InterfaceName(lan));  // asking makes the kernel note the switch's own carrier at once
}

void VirtualHost::SetFirewalled(Dropped dropped) const {
    std::string script = "delete table inet cut\n";
    if (dropped != Dropped::Nothing) {
        script =
            "add table inet cut\n"
            "add chain inet cut in { type filter hook input priority 0; policy accept; }\n"
            "add chain inet cut out { type filter hook output priority 0; policy accept; }\n"
            "add rule inet cut out oifname != \"lo\" drop\n";
        if (dropped == Dropped::Everything) script += "add rule inet cut in iifname != \"lo\" drop\n";
    }
    const HostVisit visit = Enter();
    const ProgramResult result = RunProgram({"/usr/sbin/nft", "-f", "-"}, script);
    Must(result.exitCode == 0, dropped != Dropped::Nothing ? "firewall a host" : "open a host's firewall");
}

void VirtualHost::DropMatching(bool incoming, std::string_view match) const {
    const std::string chain = incoming ? "in" : "out";
    const std::string script = "add table inet cut\nadd chain inet cut " + chain + " { type filter hook " +
                               (incoming ? "input" : "output") + " priority 0; policy accept; }\nadd rule inet cut " +
                               chain + ' ' + std::string{match} + " drop\n";
    const HostVisit visit = Enter();
    Must(RunProgram({"/usr/sbin/nft", "-f", "-"}, script).exitCode == 0, "firewall a host");
}

std::string VirtualHost::SwitchPort(Lan lan) const {
    return InterfaceName(lan) + '-' + std::to_string(number_);
}

VirtualNetwork::VirtualNetwork() {
    if (!SandboxIsIsolated()) throw std::logic_error{"a virtual network needs an isolated sandbox"};
    for (const Lan lan : kLans) {
        // A switch without an address of its own takes a new one from its ports as they come and go.
        const std::string hardwareAddress = lan == Lan::A ? "02:77:00:00:00:01" : "02:77:00:00:01:01";
        Ip("link add " + InterfaceName(lan) + " address " + hardwareAddress + " type bridge");
    }
    RaiseInterfaces(kOwnNumber);
}

VirtualNetwork::~VirtualNetwork() {
    hosts_.clear();
    for (const Lan lan : kLans) TryIp("link delete " + InterfaceName(lan));
}

IpAddress VirtualNetwork::OwnAddress(Lan lan) {
    return AddressOn(lan, kOwnNumber);
}

const VirtualHost& VirtualNetwork::AddHost() {
    return hosts_.emplace_back(kOwnNumber + 1 + static_cast<int>(hosts_.size()));
}

}  // namespace velmora
