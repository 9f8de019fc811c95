// What a control server remembers of the commands that its clients committed, so that a client whose connection ended
// before the answer can ask on its next one. An entry is made when the COMMIT comes and holds what the task then
// answered; entries go after kKept, or the oldest first when the book is full. Safe for any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include "runtime/link/protocol/node_packets.h"

namespace velmora {

class OutcomeBook {
public:
    static constexpr std::chrono::minutes kKept{15};
    static constexpr std::size_t kCapacity = 4096;

    // `since` (UTC) is the moment from which the book holds every commit: when the server started.
    explicit OutcomeBook(double since);
    OutcomeBook();

    // The COMMIT of the order has come, and goes to the task; false, with nothing noted, when its deadline has passed.
    // The deadline is read under the same lock as in Find, so that a command which Find has called never committed is
    // not carried out after all.
    [[nodiscard]] bool Begin(const NodeOrderPacket& order);
    // What the task answered: TAKEN, IGNORED or UNKNOWN.
    void End(const NodeOrderPacket& order, NodeOrderResult result);

    // What became of the command that the query names. One still with the task is waited for, and so is one whose
    // deadline has not passed, as its COMMIT may still be on the way; `wait` bounds both. A command that the book has
    // no entry of was never committed here, and is IGNORED, unless the book does not reach back to its time: the
    // server started, or forgot the entries, after the sender may have committed it.
    NodeOrderResult Find(const NodeQueryPacket& query, std::chrono::milliseconds wait);

private:
    struct Entry {
        NodeOrderPacket order;
        std::optional<NodeOrderResult> result;  // none while the task has it
        std::chrono::steady_clock::time_point at;
        double committed = 0;  // UTC
    };

    Entry* Lookup(const NodeOrderPacket& order);
    void Forget(std::chrono::steady_clock::time_point now);

    std::mutex mutex_;
    std::condition_variable ended_;
    std::deque<Entry> entries_;  // oldest first
    double since_ = 0;           // UTC from which the book holds every commit
};

// The same order: the ticket alone may come again from another sender, or from the same one after its restart.
inline bool SameOrder(const NodeOrderPacket& a, const NodeOrderPacket& b) {
    return a.ticket == b.ticket && a.deadline == b.deadline &&
           std::memcmp(&a.command, &b.command, sizeof a.command) == 0;
}

}  // namespace velmora
