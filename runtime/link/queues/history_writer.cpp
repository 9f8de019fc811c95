#include "runtime/link/queues/history_writer.h"

#include <algorithm>
#include <thread>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/time/date_time.h"
#include "platform/os/wait.h"

namespace velmora {

bool HistoryWriter::Open(int failureLevel, std::string_view prefix) {
    const std::scoped_lock lock{mutex_};
    if (queue_.IsOpen() || LinkOpenHistoryQueue(tables_, kHistoryQueueVersion, queue_) >= 0) return true;
    LogPrintf(failureLevel, "%sUnable to open HISTORY queue. Error code %d. %s\n", prefix, _wingeterrno(),
              LastErrorText());
    return false;
}

// A peer that sends the history of a long break sends faster than the queue manager, which empties the queue once a
// cycle, takes it; dropping the oldest packets would lose the only change of a record that changed early in the
// break. So the line waits for the queue manager, unless it is down. No lock is held while it sleeps: a line that
// kept one that the work step takes would hold up the cycle, and with it the queue manager's turn that it waits for.
void HistoryWriter::AwaitRoom(std::size_t size) {
    constexpr std::chrono::milliseconds kPoll{10};
    constexpr int kCyclesToWait = 4;  // of which one is enough on a machine that keeps up
    constexpr int kLongestWaitMs = 2000;
    constexpr int kUnsetCycleMs = 500;  // what a node runs with when its record gives none
    const int cycleMs = tables_.header->cycleSize > 0 ? tables_.header->cycleSize : kUnsetCycleMs;
    const Deadline deadline{std::chrono::milliseconds{std::min(kCyclesToWait * cycleMs, kLongestWaitMs)}};
    for (;;) {
        {
            const std::scoped_lock lock{mutex_};
            if (!queue_.IsOpen()) return;
            LinkFreeUnusedHistory(queue_);
            {
                const LinkQueueLock queueLock{queue_};
                if (!queueLock || LinkQueueHasRoom(queue_, size)) return;
            }
            if (LinkQueueWriterIsDown(tables_, writerIndex_)) return;
        }
        if (deadline.Passed()) return;
        std::this_thread::sleep_for(kPoll);
    }
}

void HistoryWriter::Put(std::span<std::byte> packet, std::string_view prefix) {
    LinkPacketHeader& header = HeaderOf(packet);
    header.time = DtGetUtcTime();
    header.cycleNo = tables_.header->cycleNo;
    header.flags = tables_.pointRuntime.empty() ? 0 : tables_.pointRuntime.front().status.Bits();

    const std::scoped_lock lock{mutex_};
    LinkFreeUnusedHistory(queue_);
    if (LinkPutHistoryPacket(queue_, packet, LinkPutMode::Overwrite) >= 0) return;
    LogPrintf(kLogError, "%sUnable to add packet %.f to the HISTORY queue. Error code %d. %s\n", prefix,
              header.packetNo, _wingeterrno(), LastErrorText());
}

}  // namespace velmora
