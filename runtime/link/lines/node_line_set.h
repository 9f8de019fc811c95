// The lines that a task keeps on one port of the node link: the one on which it listens, and one to every other node
// that has an address. Both follow the configuration and keep what stays. A Line has SetOptions and IsUp. No lock.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/shm/segment.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora {

inline std::string LastErrorPhrase() {
    return StrPrintf("Error code %d. %s", _wingeterrno(), LastErrorText());
}

// The ini text that holds this node's ports and time-outs.
inline std::string_view OwnEnvironment(const TablePointers& tables) {
    const NodeRecord* own = RecordAt(tables.nodes, tables.header->nodeNo);
    return own ? own->environment.View() : "";
}

template <class Line, class Options>
struct ListeningLine {
    static constexpr std::string_view kName = "0.0.0.0";

    // `listen(name, options)` gives a new line, or null with the error code set.
    template <class Listener>
    void Configure(const Options& wanted, Listener listen) {
        options = wanted;
        if (line) {
            LogPrintf(kLogInfo, "Line %s already opened\n", kName);
            if (line->SetOptions(options) >= 0) return;
            LogPrintf(kLogError, "Unable to set line %s options. %s. Line is closed\n", kName, LastErrorPhrase());
            line.reset();
            return;
        }
        line = listen(kName, options);
        if (line) {
            LogPrintf(kLogInfo, "Line %s is opened\n", kName);
        } else {
            LogPrintf(kLogError, "Unable to open line %s. %s\n", kName, LastErrorPhrase());
        }
    }

    void Poll() { up = line && line->IsUp(); }
    std::string_view StateText() const { return up ? "UP" : "DOWN"; }

    void DumpOptions() const {
        LogPrintf(kLogRuntime, "  Options: WTM=%d, KATM=%d\n", options.writeTimeout, options.keepAliveTimeout);
    }

    Options options{};
    std::unique_ptr<Line> line;
    bool up = false;  // as of the last Poll
};

template <class Line, class Options>
class PeerLines {
public:
    struct Peer {
        int nodeNo = 0;  // 0 in a slot that is not used
        std::string name;
        std::string address;
        Options options{};
        // Shared, so that a sender can keep the line while it waits for the peer without holding up the
        // configuration; a line closed meanwhile ends once its last sender lets it go.
        std::shared_ptr<Line> line;
        bool online = false;  // as of the last Poll
        bool reopen = false;  // the line is closed at the next configuration, and opened anew

        std::string_view StateText() const { return online ? "UP" : "DOWN"; }
        std::string Title() const { return StrPrintf("node \"%s\" (%d)", name, nodeNo); }
    };

    explicit PeerLines(const TablePointers& tables) : tables_{tables}, peers_(tables.nodes.size()) {}

    // `optionsFor(environment)`, or `optionsFor(nodeNo, environment)`, gives the options of the line to a peer, and
    // `connect(address, options)` a new line, or null with the error code set. Returns the number of peers.
    template <class OptionsReader, class Connector>
    int Configure(OptionsReader optionsFor, Connector connect) {
        // All closing comes before any opening, since two nodes may have swapped their addresses.
        for (std::size_t slot = 1; slot < peers_.size(); ++slot) Follow(tables_.nodes[slot], peers_[slot]);
        int count = 0;
        for (Peer& peer : peers_) {
            if (peer.nodeNo == 0) continue;
            const std::string_view environment = tables_.nodes[&peer - peers_.data()].environment.View();
            if constexpr (std::is_invocable_v<OptionsReader, int, std::string_view>) {
                peer.options = optionsFor(peer.nodeNo, environment);
            } else {
                peer.options = optionsFor(environment);
            }
            peer.line ? Update(peer) : Open(peer, connect);
            ++count;
        }
        LogPrint(kLogInfo, "I/O lines are initialized\n");
        return count;
    }

    // Journals the peers that have come online or gone offline.
    void Poll() {
        for (Peer& peer : peers_) {
            const bool online = peer.line && peer.line->IsUp();
            if (online == peer.online) continue;
            peer.online = online;
            LogPrintf(kLogRuntime, "Node \"%s\" is %s\n", peer.name, online ? "online" : "offline");
        }
    }

    // At the next configuration the line to the peer is closed and opened anew, so that it asks for the present state.
    void Reopen(int nodeNo) {
        if (Peer* peer = RecordAt(std::span{peers_}, nodeNo)) peer->reopen = true;
    }

    void Close() {
        for (Peer& peer : peers_) peer = {};
    }

    // Null for a number outside the table of nodes.
    const Peer* At(int nodeNo) const { return RecordAt(std::span{peers_}, nodeNo); }

    template <class Visitor>
    void ForEach(Visitor visit) const {
        for (const Peer& peer : peers_) {
            if (peer.nodeNo != 0) visit(peer);
        }
    }

private:
    void Follow(const NodeRecord& node, Peer& peer) const {
        const bool isPeer = !IsOwnNode(*tables_.header, node.nodeNo) && !node.tcpA1.Empty();
        if (peer.line && (!isPeer || node.tcpA1.View() != peer.address || peer.reopen)) {
            peer.line.reset();
            LogPrintf(kLogInfo, "Line to %s is closed\n", peer.Title());
        }
        peer.reopen = false;
        if (!isPeer) {
            peer = {};
            return;
        }
        peer.nodeNo = node.nodeNo;
        peer.name = node.nodeName.Str();
        peer.address = node.tcpA1.Str();
    }

    template <class Connector>
    static void Open(Peer& peer, Connector& connect) {
        peer.line = connect(peer.address, peer.options);
        if (peer.line) {
            LogPrintf(kLogInfo, "Line to %s is opened\n", peer.Title());
        } else {
            LogPrintf(kLogError, "Unable to open line to %s. %s\n", peer.Title(), LastErrorPhrase());
        }
    }

    static void Update(Peer& peer) {
        LogPrintf(kLogInfo, "Line to %s already opened\n", peer.Title());
        if (peer.line->SetOptions(peer.options) >= 0) return;
        LogPrintf(kLogError, "Unable to set %s options. %s. Line to node is closed\n", peer.Title(), LastErrorPhrase());
        peer.line.reset();
    }

    const TablePointers& tables_;
    std::vector<Peer> peers_;  // by node number
};

}  // namespace velmora
