#include "runtime/tasks/controlmgr/node_lines.h"

#include <mutex>

#include "core/queues/direct_queue.h"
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

// What the sender is told, and what the journal says of a failure.
struct RedirectEnd {
    DirectResult result;
    std::string_view failure;
};

RedirectEnd EndOf(PeerLine::SendResult sent) {
    using enum PeerLine::SendResult;
    switch (sent) {
        case Taken: return {DirectResult::Confirmed, {}};
        case Handed: return {DirectResult::Handed, {}};
        case NotConnected: return {DirectResult::NoConnection, "No connection to node"};
        case NotConfirmed: return {DirectResult::NotConfirmed, "No confirmation in time, connection reset"};
        case Unanswered: return {DirectResult::Unanswered, {}};
        case Ignored: return {DirectResult::RefusedByOwner, "Node has refused it"};
        case TooLate: return {DirectResult::TooLate, "It came too late, node has refused it"};
        case Failed: break;
    }
    return {DirectResult::NoConnection, {}};
}

void Answer(const NodeLines::Reply& reply, DirectResult result, int nodeNo) {
    if (reply) reply({.result = result, .nodeNo = nodeNo});
}

// "SET VALUE 77 for point 41", for the journal's lines on a command whose outcome was in doubt.
std::string CommandText(const DirectCommand& command) {
    switch (command.code) {
        case DirectCommandCode::SetValue:
        case DirectCommandCode::MasterSetValue:
            return StrPrintf("SET VALUE %g for point %d", double{command.value}, command.number);
        case DirectCommandCode::SetStatus:
        case DirectCommandCode::MasterSetStatus:
            return StrPrintf("SET STATUS 0x%08X for point %d", std::uint32_t{command.statusMask}, command.number);
        case DirectCommandCode::AckEvent: return StrPrintf("ACK EVENT for event %d", command.number);
        default: return StrPrintf("command 0x%04X for %d", Underlying(command.code), command.number);
    }
}

}  // namespace

NodeLines::NodeLines(const TablePointers& tables, ControlLink& link, ControlLink::PacketHandler handler)
    : tables_{tables}, link_{link}, handler_{std::move(handler)}, peers_{tables} {
    link_.OnLateOutcomes([this](std::string_view address, const DirectCommand& command, LateEnd end) {
        JournalLate(address, command, end);
    });
}

NodeLines::~NodeLines() {
    link_.OnLateOutcomes({});
    couriers_.Stop();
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

void NodeLines::Redirect(int nodeNo, const DirectCommand& command, Reply reply, double deadline) {
    // Its time runs from now, however long it waits behind others for the same node; one passed on for a peer keeps the
    // peer's, which gives up waiting for it then.
    if (deadline == 0) deadline = DtIncDateTime(DtGetUtcTime(), kDirectLifetimeMs);
    {
        const std::shared_lock lock{peersMutex_};
        const Peers::Peer* peer = peers_.At(nodeNo);
        const char* failure = !peer                                ? "Invalid node"
                              : !peer->line || !peer->line->IsUp() ? "No connection to node"
                                                                   : nullptr;
        if (failure) {
            LogPrintf(kLogError, "Unable to redirect command to node %d. %s\n", nodeNo, failure);
            return Answer(reply, DirectResult::NoConnection, nodeNo);
        }
    }
    couriers_.Post(nodeNo, [this, nodeNo, command, deadline, reply = std::move(reply)](bool stopping) {
        if (stopping) return Answer(reply, DirectResult::NoConnection, nodeNo);
        RedirectEnd end{DirectResult::NoConnection, "No connection to node"};
        std::string error;
        // The line is taken out of the table for the send, which may wait for a silent peer for seconds: the
        // configuration is not kept waiting meanwhile.
        std::shared_ptr<PeerLine> line;
        {
            const std::shared_lock lock{peersMutex_};
            if (const Peers::Peer* peer = peers_.At(nodeNo)) line = peer->line;
        }
        if (line) {
            end = EndOf(line->Send(command, deadline));
            if (end.result == DirectResult::NoConnection && end.failure.empty()) error = LastErrorPhrase();
        }
        if (end.result == DirectResult::Unanswered) {
            // Told to go ahead, the owner may have carried it out: the line asks it once it is back.
            LogPrintf(kLogWarning,
                      "%s, redirected to node %d, may or may not have been carried out: no answer once it was "
                      "committed. Node %d is asked once the line is back\n",
                      CommandText(command), nodeNo, nodeNo);
        } else if (!Succeeded(end.result)) {
            LogPrintf(kLogError, "Unable to redirect command to node %d. %s\n", nodeNo,
                      error.empty() ? std::string{end.failure} : error);
        } else if (end.result == DirectResult::Confirmed) {
            LogPrintf(kLogInfo, "Command redirected to node %d is confirmed\n", nodeNo);
        }
        Answer(reply, end.result, nodeNo);
    });
}

void NodeLines::JournalLate(std::string_view address, const DirectCommand& command, LateEnd end) const {
    // From the table, not the peers: a configuration that holds their lock may be closing this very line.
    int nodeNo = 0;
    for (const NodeRecord& node : tables_.nodes) {
        if (node.nodeNo != 0 && !IsOwnNode(*tables_.header, node.nodeNo) && node.tcpA1.View() == address) {
            nodeNo = node.nodeNo;
        }
    }
    const std::string what = CommandText(command);
    switch (end) {
        case LateEnd::CarriedOut:
            LogPrintf(kLogWarning, "Outcome of %s found: carried out by node %d\n", what, nodeNo);
            break;
        case LateEnd::NotCarriedOut:
            LogPrintf(kLogWarning, "Outcome of %s found: not carried out by node %d\n", what, nodeNo);
            break;
        case LateEnd::Unknown:
            LogPrintf(kLogWarning, "Outcome of %s not found: node %d cannot tell whether it carried it out\n", what,
                      nodeNo);
            break;
    }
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
