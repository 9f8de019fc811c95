#include "runtime/link/queues/writer_watch.h"

#include <algorithm>

#include "core/queues/link_queues.h"

namespace velmora {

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

}  // namespace velmora
