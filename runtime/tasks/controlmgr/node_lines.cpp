#include "runtime/tasks/controlmgr/node_lines.h"

#include <mutex>

#include "runtime/core/errors/errors.h"
#include "runtime/core/log/log.h"
#include "runtime/core/text/ini.h"
#include "runtime/core/time/date_time.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora {
namespace {

constexpr std::string_view kServerName = "0.0.0.0";
constexpr ControlLineOptions kPeerDefaults{
    .port = 8712, .connectTimeout = 10000, .writeTimeout = 1000, .keepAliveTimeout = 10000};

ControlLineOptions ReadOptions(std::string_view environment, const ControlLineOptions& defaults) {
    return {
        .port = IniReadInteger(environment, kIniNoSection, "DirectPort", defaults.port),
        .connectTimeout = IniReadInteger(environment, kIniNoSection, "ConnectTimeout", defaults.connectTimeout),
        .writeTimeout = IniReadInteger(environment, kIniNoSection, "WriteTimeout", defaults.writeTimeout),
        .keepAliveTimeout = IniReadInteger(environment, kIniNoSection, "KeepAliveTimeout", defaults.keepAliveTimeout),
    };
}

std::string ErrorText() {
    return StrPrintf("Error code %d. %s", _wingeterrno(), LastErrorText());
}

// Empty when the line has taken the command.
std::string SendOrExplain(PeerLine* line, const DirectCommand& command) {
    switch (line ? line->Send(command) : PeerLine::SendResult::NotConnected) {
        case PeerLine::SendResult::Sent: return {};
        case PeerLine::SendResult::NotConnected: return "No connection to node";
        default: return ErrorText();
    }
}

}  // namespace

NodeLines::NodeLines(const TablePointers& tables, ControlLink& link, ControlLink::PacketHandler handler)
    : tables_{tables}, link_{link}, handler_{std::move(handler)}, peers_(tables.nodes.size()) {}

NodeLines::~NodeLines() {
    server_.reset();
    peers_.clear();
    LogPrint(kLogInfo, "I/O lines are closed\n");
}

int NodeLines::Configure() {
    link_.SetIdentity(tables_.header->projectGuid, DtDateTimeToUnixTime(tables_.header->startTime));
    ConfigureServer();

    // All closing comes before any opening, since two nodes may have swapped their addresses.
    const std::unique_lock lock{peersMutex_};
    for (std::size_t slot = 1; slot < peers_.size(); ++slot) FollowRecord(tables_.nodes[slot], peers_[slot]);
    int count = 0;
    for (Peer& peer : peers_) {
        if (peer.nodeNo == 0) continue;
        OpenOrUpdate(peer);
        ++count;
    }
    LogPrint(kLogInfo, "I/O lines are initialized\n");
    return count;
}

void NodeLines::ConfigureServer() {
    const NodeRecord* own = RecordAt(tables_.nodes, tables_.header->nodeNo);
    serverOptions_ = ReadOptions(own ? own->environment.View() : "", {});
    link_.CompleteServerOptions(serverOptions_);

    if (server_) {
        LogPrintf(kLogInfo, "Line %s already opened\n", kServerName);
        if (server_->SetOptions(serverOptions_) >= 0) return;
        LogPrintf(kLogError, "Unable to set line %s options. %s. Line is closed\n", kServerName, ErrorText());
        server_.reset();
        return;
    }
    server_ = link_.Listen(kServerName, serverOptions_, handler_);
    if (server_) {
        LogPrintf(kLogInfo, "Line %s is opened\n", kServerName);
    } else {
        LogPrintf(kLogError, "Unable to open line %s. %s\n", kServerName, ErrorText());
    }
}

void NodeLines::FollowRecord(const NodeRecord& node, Peer& peer) const {
    const bool isPeer = !IsOwnNode(*tables_.header, node.nodeNo) && !node.tcpA1.Empty();
    if (peer.line && (!isPeer || node.tcpA1.View() != peer.address)) {
        peer.line.reset();
        LogPrintf(kLogInfo, "Line to node \"%s\" (%d) is closed\n", peer.name, peer.nodeNo);
    }
    if (!isPeer) {
        peer = {};
        return;
    }

    peer.nodeNo = node.nodeNo;
    peer.name = node.nodeName.Str();
    peer.address = node.tcpA1.Str();
    peer.options = ReadOptions(node.environment, kPeerDefaults);
    peer.options.projectGuid = tables_.header->projectGuid;
    link_.CompletePeerOptions(peer.options);
}

void NodeLines::OpenOrUpdate(Peer& peer) {
    const std::string node = StrPrintf("node \"%s\" (%d)", peer.name, peer.nodeNo);
    if (peer.line) {
        LogPrintf(kLogInfo, "Line to %s already opened\n", node);
        if (peer.line->SetOptions(peer.options) >= 0) return;
        LogPrintf(kLogError, "Unable to set %s options. %s. Line to node is closed\n", node, ErrorText());
        peer.line.reset();
        return;
    }
    peer.line = link_.Connect(peer.address, peer.options);
    if (peer.line) {
        LogPrintf(kLogInfo, "Line to %s is opened\n", node);
    } else {
        LogPrintf(kLogError, "Unable to open line to %s. %s\n", node, ErrorText());
    }
}

void NodeLines::Poll() {
    serverUp_ = server_ && server_->IsUp();
    for (Peer& peer : peers_) {
        const bool online = peer.line && peer.line->IsUp();
        if (online == peer.online) continue;
        peer.online = online;
        LogPrintf(kLogRuntime, "Node \"%s\" is %s\n", peer.name, online ? "online" : "offline");
    }
}

void NodeLines::Redirect(int nodeNo, const DirectCommand& command) const {
    const std::shared_lock lock{peersMutex_};
    const Peer* peer = RecordAt(std::span{peers_}, nodeNo);
    const std::string failure = peer ? SendOrExplain(peer->line.get(), command) : "Invalid node";
    if (!failure.empty()) LogPrintf(kLogError, "Unable to redirect command to node %d. %s\n", nodeNo, failure);
}

void NodeLines::Dump() const {
    LogPrintf(kLogRuntime, "Server: %s, port %d/tcp, state %s\n", kServerName, serverOptions_.port,
              serverUp_ ? "UP" : "DOWN");
    LogPrintf(kLogRuntime, "  Options: WTM=%d, KATM=%d\n", serverOptions_.writeTimeout,
              serverOptions_.keepAliveTimeout);
    for (const Peer& peer : peers_) {
        if (peer.nodeNo == 0) continue;
        LogPrintf(kLogRuntime, "Node %d: %s, %s, port %d/tcp, state %s\n", peer.nodeNo, peer.name, peer.address,
                  peer.options.port, peer.online ? "UP" : "DOWN");
        LogPrintf(kLogRuntime, "  Options: CTM=%d, WTM=%d, KATM=%d\n", peer.options.connectTimeout,
                  peer.options.writeTimeout, peer.options.keepAliveTimeout);
    }
}

}  // namespace velmora
