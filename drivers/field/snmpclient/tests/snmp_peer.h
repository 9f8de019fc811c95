// A real agent for the tests: snmpd on loopback with the communities of the probe, and snmpget to look behind the
// driver's back. A scripted subtree (pass_agent.py) can hold values that snmpd has not, such as a UPS's; a test target
// that uses one defines SNMP_PASS_AGENT as the script's path.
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

    // `values` is the subtree's JSON: {"1.3.6.1.4.1.318.1.1.1.2.2.1.0": ["gauge", "95"], ...}
    struct Subtree {
        std::string root;
        std::string values;
        bool persistent;  // changes show at once: snmpd keeps the answers of a plain "pass" for a while
    };

    explicit SnmpPeer(const Subtree& subtree = {}) {
        if (!subtree.root.empty()) {
#ifdef SNMP_PASS_AGENT
            std::ofstream{folder_ / "subtree.json"} << subtree.values;
            extra_ = (subtree.persistent ? "pass_persist ." : "pass .") + subtree.root +
                     " /usr/bin/python3 " SNMP_PASS_AGENT " " + (folder_ / "subtree.json").string() +
                     (subtree.persistent ? " --persist" : "");
#endif
        }
        Start();
    }

    // The subtree's values now, as JSON.
    std::string SubtreeValues() const {
        std::ifstream file{folder_ / "subtree.json"};
        return {std::istreambuf_iterator<char>{file}, {}};
    }

    std::string Address() const {
        return "127.0.0.1";
    }
    const ScratchFolder& Folder() const {
        return folder_;
    }

    void Start() {
        std::ofstream{folder_ / "snmpd.conf"} << "agentAddress udp:127.0.0.1:" << kPort << "\n"
                                              << "rocommunity " << kReadCommunity << " 127.0.0.1\n"
                                              << "rwcommunity " << kWriteCommunity << " 127.0.0.1\n"
                                              << extra_ << "\n";
        agent_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"snmpd", "-f", "-Lo", "-C", "-c", (folder_ / "snmpd.conf").string()}, Tools());
        // It answers once it has told its version.
        if (!agent_->WaitForOutput("NET-SNMP version")) throw std::runtime_error{"snmpd did not start"};
    }

    void Stop() {
        agent_.reset();
    }

    // The value as snmpget shows it, or its complaint.
    std::string Get(std::string_view oid) const {
        const ProgramResult result = RunProgram({"snmpget", "-v1", "-On", "-Oqv", "-c", std::string{kReadCommunity},
                                                 Address() + ":" + std::to_string(kPort), std::string{oid}},
                                                {}, Tools());
        std::string text = result.output + result.errors;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

private:
    // The agent and snmpget keep their state in the test's folder, not in the machine's, and load no MIBs.
    ChildOptions Tools() const {
        return {.environment = {"MIBS=", "SNMP_PERSISTENT_DIR=" + (folder_ / "state").string()}};
    }

    ScratchFolder folder_;
    std::string extra_;  // lines of the configuration
    std::unique_ptr<ChildProcess> agent_;
};

}  // namespace velmora
