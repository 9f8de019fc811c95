// Whether the values of the POINTS queue are renewed: the cycle that fills it must move, and the queue manager that
// writes it must be up. A server that reads them as the present ones asks before it sends any.
#pragma once

#include <atomic>
#include <string_view>

#include "runtime/link/queues/queue_reader.h"

namespace velmora {

// Whether the POINTS queue holds values that nothing renews: while the queue manager is down, and once it is back
// until it has put its first packet, which carries every point anew. For one thread.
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

// Whether a server may give its clients the values of the POINTS queue as present ones: not while the work cycle
// stands still, nor while nothing renews the queue. The task's thread looks at every pass; the clients' threads ask.
class RenewalWatch {
public:
    explicit RenewalWatch(const TablePointers& tables) : writer_{tables} {}

    // True when the values have just stopped being renewed: the clients that wait for the next ones are then woken,
    // so that their fetch fails and ends the connection.
    bool Look(bool cycleIsMoving);

    // Why the values are not served, for the journal; empty while they are.
    std::string_view Withheld() const;

private:
    std::atomic<bool> cycleStands_ = false;
    std::atomic<bool> queueIsStale_ = false;
    QueueWriterWatch writer_;
};

}  // namespace velmora
