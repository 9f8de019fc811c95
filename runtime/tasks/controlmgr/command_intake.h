// Checks each control command as it arrives, journals it, and posts it for the next turn, redirects it to the node
// that owns its point or event, or sets the clock. It keeps no state, so any thread may call it.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "core/queues/direct_queue.h"
#include "runtime/tasks/controlmgr/control_link.h"
#include "runtime/tasks/controlmgr/pending_commands.h"

namespace velmora {

class CommandIntake {
public:
    // Told how a command has ended, when its sender has asked; perhaps later, and on another thread.
    using Reply = std::function<void(const DirectOutcome& outcome)>;
    // Answers the reply it is given once, whatever becomes of the command. The deadline (UTC) is the sender's, or 0 for
    // the usual lifetime from now.
    using Redirector = std::function<void(int nodeNo, const DirectCommand& command, Reply reply, double deadline)>;
    using ClockSetter = std::function<int(double utc)>;  // as DtSetUtcTime
    // False while the node's work cycle stands still, when a command taken now would be carried out late or never.
    using CycleCheck = std::function<bool()>;

    CommandIntake(const TablePointers& tables, PendingCommands& pending, Redirector redirect, ClockSetter setClock,
                  CycleCheck cycleRuns = {});

    // Both tell whether the command was taken. A peer's packet is the head of the control protocol and one command; one
    // of the type of an order is only checked, and one of the type of a commit is taken as DIRECT and answered only
    // once it is carried out, or given up because the work cycle stands or its deadline has passed.
    // `reply` learns the outcome: for this node's own points and events once the turn that carries the command out
    // has come (a clock set, or a refusal, at once), for others from their owner.
    // A sender that has said how long it still waits for the reply gets none after that: its command lives no longer.
    bool FromQueue(const DirectCommand& command, const Reply& reply = {}, std::optional<int> senderWaitsMs = {}) const;
    PeerIntake FromPeer(std::string_view peerName, std::span<const std::byte> packet) const;

private:
    // How the journal names the sender, and at which level it shows a command that is taken. A check goes as far as
    // the command would be taken, journals a refusal only, and does nothing.
    struct Origin {
        std::string_view label;
        int logLevel;
        const Reply& reply;
        bool checkOnly = false;
        const PendingCommands::Done& done = kNoWaiter;  // told whether a posted command was carried out
        double deadline = 0;                            // UTC, when the sender has set one
        Lifetime lifetime;                              // of a posted command, cut short by the deadline
    };

    // Posted is taken, for a turn to carry it out.
    enum class Intake { Refused, Taken, Posted, Redirected };

    static inline const PendingCommands::Done kNoWaiter;
    static inline const Reply kNoReply;

    PeerIntake FromCommit(std::string_view peerName, const DirectCommand& command, double deadline) const;
    Intake Dispatch(const Origin& origin, const DirectCommand& command) const;
    Intake SetValue(const Origin& origin, const DirectCommand& command) const;
    Intake SetStatus(const Origin& origin, const DirectCommand& command) const;
    Intake SetTime(const Origin& origin, const DirectCommand& command) const;
    Intake AckEvent(const Origin& origin, const DirectCommand& command) const;
    Intake Redirect(const Origin& origin, std::string_view summary, int nodeNo, const DirectCommand& command) const;
    bool CycleStands(std::string_view summary) const;
    static bool Expired(const Origin& origin, std::string_view summary);
    void WithdrawAll() const;

    const TablePointers& tables_;
    PendingCommands& pending_;
    Redirector redirect_;
    ClockSetter setClock_;
    CycleCheck cycleRuns_;
};

}  // namespace velmora
