#include <gtest/gtest.h>
#include <unistd.h>

#include "core/install/task_kinds.h"
#include "core/queues/link_packing.h"
#include "core/queues/link_queues.h"
#include "runtime/link/queues/writer_watch.h"
#include "runtime/tasks/testing/stepped_node.h"

namespace velmora {
namespace {

// The queue manager's record, the POINTS queue that it writes, and a watch on both.
struct WatchedQueue {
    WatchedQueue() {
        node.List(kTaskKindQueueManager, "queuebroker");
        writer().processId = ::getpid();
        writer().status = TaskStatus::Ready;
        if (LinkCreatePointsQueue(node.Shm(), kPointsQueueVersion, queue) < 0) throw std::runtime_error{"no queue"};
    }

    TaskRuntime& writer() { return node.Runtime(kTaskKindQueueManager); }

    void Put() {
        LinkPacketBuilder packet{LinkPacketType::Points};
        packet.Add(1, PointRuntime{.value = 1, .valueType = TBasicType::Lreal});
        const LinkQueueLock lock{queue};
        if (LinkQueuePutPacket(queue, 0, packet.Bytes(), LinkPutMode::Overwrite) < 0)
            throw std::runtime_error{"no put"};
    }

    SteppedNode node;
    LinkQueue queue;
    QueueWriterWatch watch{node.Shm()};
};

// Stale from the moment the queue manager is found down until the one in its place has put a packet. One found hung is
// marked down while it still runs, and the last packet that it may put before it ends renews nothing.
TEST(QueueWriterWatch, IsStaleWhileTheWriterIsDownAndUntilItsFirstPacketOnceBack) {
    WatchedQueue watched;
    watched.Put();
    EXPECT_FALSE(watched.watch.QueueIsStale());

    watched.writer().status = TaskStatus::Error;
    EXPECT_TRUE(watched.watch.QueueIsStale());
    watched.Put();  // the hung one's last turn, before it ends
    EXPECT_TRUE(watched.watch.QueueIsStale());

    watched.writer().status = TaskStatus::Ready;
    EXPECT_TRUE(watched.watch.QueueIsStale());
    watched.Put();
    EXPECT_FALSE(watched.watch.QueueIsStale());
    EXPECT_FALSE(watched.watch.QueueIsStale());
}

}  // namespace
}  // namespace velmora
