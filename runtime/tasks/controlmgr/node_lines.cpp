#include "runtime/tasks/controlmgr/node_lines.h"

#include <mutex>

#include "core/text/ini.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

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

// Empty when the line has taken the command.
std::string SendOrExplain(PeerLine* line, const DirectCommand& command) {
    switch (line ? line->Send(command) : PeerLine::SendResult::NotConnected) {
        case PeerLine::SendResult::Sent: return {};
        case PeerLine::SendResult::NotConnected: return "No connection to node";
        default: return LastErrorPhrase();
    }
}

}  // namespace

NodeLines::NodeLines(const TablePointers& tables, ControlLink& link, ControlLink::PacketHandler handler)
    : tables_{tables}, link_{link}, handler_{std::move(handler)}, peers_{tables} {}

NodeLines::~NodeLines() {
    server_.line.reset();
    peers_.Close();
    LogPrint(kLogInfo, "I/O lines are closed\n");
}

int NodeLines::Configure() {
    link_.SetIdentity(tables_.header->projectGuid, DtDateTimeToUnixTime(tables_.header->startTime));
    ControlLineOptions own = ReadOptions(OwnEnvironment(tables_), {});
    link_.CompleteServerOptions(own);
    server_.Configure(own, [this](std::string_view name, const ControlLineOptions& options) {
        return link_.Listen(name, options, handler_);
    });

    const auto optionsFor = [this](std::string_view environment) {
        ControlLineOptions options = ReadOptions(environment, kPeerDefaults);
        options.projectGuid = tables_.header->projectGuid;
        link_.CompletePeerOptions(options);
        return options;
    };
    const std::unique_lock lock{peersMutex_};
    return peers_.Configure(optionsFor, std::bind_front(&ControlLink::Connect, &link_));
}

void NodeLines::Poll() {
    server_.Poll();
    peers_.Poll();
}

void NodeLines::Redirect(int nodeNo, const DirectCommand& command) const {
    const std::shared_lock lock{peersMutex_};
    const Peers::Peer* peer = peers_.At(nodeNo);
    const std::string failure = peer ? SendOrExplain(peer->line.get(), command) : "Invalid node";
    if (!failure.empty()) LogPrintf(kLogError, "Unable to redirect command to node %d. %s\n", nodeNo, failure);
}

void NodeLines::Dump() const {
    LogPrintf(kLogRuntime, "Server: %s, port %d/tcp, state %s\n", server_.kName, server_.options.port,
              server_.StateText());
    server_.DumpOptions();
    peers_.ForEach([](const Peers::Peer& peer) {
        LogPrintf(kLogRuntime, "Node %d: %s, %s, port %d/tcp, state %s\n", peer.nodeNo, peer.name, peer.address,
                  peer.options.port, peer.StateText());
        LogPrintf(kLogRuntime, "  Options: CTM=%d, WTM=%d, KATM=%d\n", peer.options.connectTimeout,
                  peer.options.writeTimeout, peer.options.keepAliveTimeout);
    });
}

}  // namespace velmora
