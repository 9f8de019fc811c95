#include "runtime/link/queues/history_writer.h"

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/time/date_time.h"

namespace velmora {

bool HistoryWriter::Open(int failureLevel, std::string_view prefix) {
    const std::scoped_lock lock{mutex_};
    if (queue_.IsOpen() || LinkOpenHistoryQueue(tables_, kHistoryQueueVersion, queue_) >= 0) return true;
    LogPrintf(failureLevel, "%sUnable to open HISTORY queue. Error code %d. %s\n", prefix, _wingeterrno(),
              LastErrorText());
    return false;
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
