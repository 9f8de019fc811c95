#include "runtime/link/queues/writer_watch.h"

#include <utility>

#include "core/queues/link_queues.h"

namespace velmora {

bool QueueWriterWatch::QueueIsStale() {
    constexpr std::string_view kReader = "Queue manager watch";
    if (LinkQueueWriterIsDown(tables_, writerIndex_)) {
        if (!std::exchange(stale_, true)) {
            newestWhenDown_ = queue_.Open(kReader) ? queue_.NewestPacketNo() : kNoPacket;
        }
        return true;
    }
    if (stale_) stale_ = !queue_.Open(kReader) || queue_.NewestPacketNo() <= newestWhenDown_;
    return stale_;
}

}  // namespace velmora
