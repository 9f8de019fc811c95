// Checks each control command as it arrives, journals it, and posts it for the next turn, redirects it to the node
// that owns its point or event, or sets the clock. It keeps no state, so any thread may call it.
#pragma once

#include <functional>
#include <span>

#include "runtime/tasks/controlmgr/pending_commands.h"

namespace velmora {

class CommandIntake {
public:
    using Redirector = std::function<void(int nodeNo, const DirectCommand& command)>;
    using ClockSetter = std::function<int(double utc)>;  // as DtSetUtcTime

    CommandIntake(const TablePointers& tables, PendingCommands& pending, Redirector redirect, ClockSetter setClock);

    // Both tell whether the command was taken. A peer's packet is the head of the control protocol and one command.
    bool FromQueue(const DirectCommand& command) const;
    bool FromPeer(std::string_view peerName, std::span<const std::byte> packet) const;

private:
    // How the journal names the sender, and at which level it shows a command that is taken.
    struct Origin {
        std::string_view label;
        int logLevel;
    };

    bool SetValue(const Origin& origin, const DirectCommand& command) const;
    bool SetStatus(const Origin& origin, const DirectCommand& command) const;
    bool SetTime(const Origin& origin, const DirectCommand& command) const;
    bool AckEvent(const Origin& origin, const DirectCommand& command) const;
    bool Redirect(std::string_view summary, int nodeNo, const DirectCommand& command) const;

    const TablePointers& tables_;
    PendingCommands& pending_;
    Redirector redirect_;
    ClockSetter setClock_;
};

}  // namespace velmora
