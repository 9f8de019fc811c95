// Whether the POINTS queue holds values that nothing renews: while the queue manager is down, and once it is back
// until it has put its first packet, which carries every point anew. For one thread.
#pragma once

#include <atomic>

#include "runtime/link/queues/queue_reader.h"

namespace velmora {

class QueueWriterWatch {
public:
    explicit QueueWriterWatch(const TablePointers& tables) : tables_{tables}, queue_{tables, kPointRecords} {}

    bool QueueIsStale();

private:
    const TablePointers& tables_;
    QueueReader queue_;
    int writerIndex_ = 0;  // for LinkQueueWriterIsDown
    bool stale_ = false;
    double newestWhenDown_ = kNoPacket;
};

// Sets a flag that a server's pass renews, and says whether it has just been set: the clients are woken only then.
inline bool BeginsNow(std::atomic<bool>& flag, bool now) {
    return flag.exchange(now) != now && now;
}

}  // namespace velmora
