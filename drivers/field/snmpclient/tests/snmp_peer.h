// A real agent for the tests: snmpd on loopback with the communities of the probe, and snmpget to look behind the
// driver's back. `extra` adds lines to its configuration, such as a `pass` of a scripted subtree.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {

class SnmpPeer {
public:
    static constexpr std::uint16_t kPort = 16161;
    static constexpr std::string_view kReadCommunity = "tarnel";
    static constexpr std::string_view kWriteCommunity = "goswind";

    explicit SnmpPeer(std::string extra = {}) : extra_{std::move(extra)} { Start(); }

    std::string Address() const { return "127.0.0.1"; }
    const ScratchFolder& Folder() const { return folder_; }

    void Start() {
        std::ofstream{folder_ / "snmpd.conf"} << "agentAddress udp:127.0.0.1:" << kPort << "\n"
                                              << "rocommunity " << kReadCommunity << " 127.0.0.1\n"
                                              << "rwcommunity " << kWriteCommunity << " 127.0.0.1\n"
                                              << extra_ << "\n";
        const ChildOptions options{.environment = {"MIBS=", "SNMP_PERSISTENT_DIR=" + (folder_ / "state").string()}};
        agent_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"snmpd", "-f", "-Lo", "-C", "-c", (folder_ / "snmpd.conf").string()}, options);
        // It answers once it has told its version.
        if (!agent_->WaitForOutput("NET-SNMP version")) throw std::runtime_error{"snmpd did not start"};
    }

    void Stop() { agent_.reset(); }

    // The value as snmpget shows it, or its complaint.
    std::string Get(std::string_view oid) const {
        const ProgramResult result = RunProgram({"snmpget", "-v1", "-On", "-Oqv", "-c", std::string{kReadCommunity},
                                                 Address() + ":" + std::to_string(kPort), std::string{oid}});
        std::string text = result.output + result.errors;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

private:
    ScratchFolder folder_;
    std::string extra_;
    std::unique_ptr<ChildProcess> agent_;
};

}  // namespace velmora
