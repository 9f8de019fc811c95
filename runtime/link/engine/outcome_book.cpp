#include "runtime/link/engine/outcome_book.h"

#include <algorithm>

#include "core/queues/direct_queue.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

// How far apart the clocks of two nodes may be, beyond the second that the guide asks for.
constexpr int kClockSlackMs = 2'000;

}  // namespace

OutcomeBook::OutcomeBook(double since) : since_{since} {}

OutcomeBook::OutcomeBook() : OutcomeBook{DtGetUtcTime()} {}

bool OutcomeBook::Begin(const NodeOrderPacket& order) {
    const auto now = std::chrono::steady_clock::now();
    const std::scoped_lock lock{mutex_};
    const double committed = DtGetUtcTime();
    if (!(committed <= order.deadline)) return false;  // a NaN deadline too
    Forget(now);
    if (entries_.size() >= kCapacity) {
        since_ = std::max(since_, entries_.front().committed);
        entries_.pop_front();
    }
    entries_.push_back({.order = order, .at = now, .committed = committed});
    return true;
}

void OutcomeBook::End(const NodeOrderPacket& order, NodeOrderResult result) {
    {
        const std::scoped_lock lock{mutex_};
        if (Entry* entry = Lookup(order)) entry->result = result;
    }
    ended_.notify_all();
}

NodeOrderResult OutcomeBook::Find(const NodeQueryPacket& query, std::chrono::milliseconds wait) {
    const NodeOrderPacket order{.command = query.command, .ticket = query.ticket, .deadline = query.deadline};
    const auto until = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock{mutex_};
    for (;;) {
        const Entry* entry = Lookup(order);
        if (entry && entry->result) return *entry->result;
        const bool mayComeStill = !entry && DtGetUtcTime() <= order.deadline;
        if ((entry || mayComeStill) && std::chrono::steady_clock::now() < until) {
            // A COMMIT on its way is not announced: the deadline is looked at again now and then.
            ended_.wait_for(lock, std::chrono::milliseconds{100});
            continue;
        }
        if (entry || mayComeStill) return NodeOrderResult::Unknown;
        // Its sender took it no earlier than the lifetime before its deadline, on a clock that may differ from ours.
        const double earliest = DtIncDateTime(order.deadline, -(kDirectLifetimeMs + kClockSlackMs));
        return since_ < earliest ? NodeOrderResult::Ignored : NodeOrderResult::Unknown;
    }
}

OutcomeBook::Entry* OutcomeBook::Lookup(const NodeOrderPacket& order) {
    const auto found =
        std::ranges::find_if(entries_, [&](const Entry& entry) { return SameOrder(entry.order, order); });
    return found == entries_.end() ? nullptr : &*found;
}

void OutcomeBook::Forget(std::chrono::steady_clock::time_point now) {
    while (!entries_.empty() && now - entries_.front().at > kKept) {
        since_ = std::max(since_, entries_.front().committed);
        entries_.pop_front();
    }
}

}  // namespace velmora
