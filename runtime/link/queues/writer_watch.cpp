#include "runtime/link/queues/writer_watch.h"

#include <algorithm>

#include "core/queues/link_queues.h"

namespace velmora {

namespace {

// Sets a flag, and says whether it has just been set.
bool BeginsNow(std::atomic<bool>& flag, bool now) {
    return flag.exchange(now) != now && now;
}

}  // namespace

// The newest packet is noted at every pass while the writer is down: one that was found hung may still put one before
// it ends, and that is no packet of the one that comes in its place. The numbers only grow, and a pass that fails to
// read the newest keeps what an earlier one noted.
bool QueueWriterWatch::QueueIsStale() {
    constexpr std::string_view kReader = "Queue manager watch";
    if (LinkQueueWriterIsDown(tables_, writerIndex_)) {
        stale_ = true;
        if (queue_.Open(kReader)) newestWhenDown_ = std::max(newestWhenDown_, queue_.NewestPacketNo());
        return true;
    }
    if (stale_) stale_ = !queue_.Open(kReader) || queue_.NewestPacketNo() <= newestWhenDown_;
    return stale_;
}

bool RenewalWatch::Look(bool cycleIsMoving) {
    const bool cycleStops = BeginsNow(cycleStands_, !cycleIsMoving);
    const bool queueGoesStale = BeginsNow(queueIsStale_, writer_.QueueIsStale());
    return cycleStops || queueGoesStale;
}

std::string_view RenewalWatch::Withheld() const {
    if (cycleStands_) return "The work cycle stands still";
    if (queueIsStale_) return "The queue manager is down";
    return {};
}

}  // namespace velmora
