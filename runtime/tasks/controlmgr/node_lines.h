// The control manager's lines: the one on which it listens, and one to every other node that has an address.
// Redirect may be called from any thread, all else only from the task's.
#pragma once

#include <shared_mutex>

#include "runtime/link/lines/node_line_set.h"
#include "runtime/tasks/controlmgr/control_link.h"
#include "runtime/tasks/controlmgr/couriers.h"

namespace velmora {

class NodeLines {
public:
    NodeLines(const TablePointers& tables, ControlLink& link, ControlLink::PacketHandler handler);
    ~NodeLines();

    // Follows the table of nodes, keeping the lines whose address is the same. Returns the number of peers.
    int Configure();

    // Journals the peers that have come online or gone offline.
    void Poll();

    // Told how a redirected command has ended, on any thread.
    using Reply = std::function<void(const DirectOutcome& outcome)>;

    // Hands the command to the line to its node, and waits for the node's confirmation on a thread of the node's own.
    // A command that fails is journalled and not tried again.
    // A deadline (UTC) of 0 gives the command the usual lifetime from now.
    void Redirect(int nodeNo, const DirectCommand& command, Reply reply = {}, double deadline = 0);

    void Dump() const;

private:
    using Peers = PeerLines<PeerLine, ControlLineOptions>;

    void JournalLate(std::string_view address, const DirectCommand& command, LateEnd end) const;

    const TablePointers& tables_;
    ControlLink& link_;
    ControlLink::PacketHandler handler_;

    ListeningLine<ControlLine, ControlLineOptions> server_;

    // Guards the table of peers, never a send. Not held while the server closes: its threads redirect too.
    mutable std::shared_mutex peersMutex_;
    Peers peers_;

    Couriers couriers_;  // first to go: they use the lines
};

}  // namespace velmora
