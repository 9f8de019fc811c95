#include "runtime/tasks/queuebroker/queue_dump.h"

#include "core/errors/errors.h"
#include "core/log/log.h"

namespace velmora {
namespace {

void DumpBuffers(LinkQueue& queue) {
    const LinkQueueLock lock{queue};
    if (!lock) {
        LogPrintf(kLogRuntime, "  Unable to lock queue. Error code %d\n", _wingeterrno());
        return;
    }
    LogPrintf(kLogRuntime, "  IDX: size %d, packets %d, used %d, free %d, head %.f, tail %.f\n",
              sizeof(LinkQueueHeader) + queue.entries.size_bytes(), queue.entries.size(),
              LinkQueueGetUsedPackets(queue), LinkQueueGetFreePackets(queue), LinkQueueGetHeadPacketNo(queue),
              LinkQueueGetTailPacketNo(queue));
    LogPrintf(kLogRuntime, "  CPB: size %d bytes, used %d, free %d, head %d, tail %d\n", queue.cpbData.size(),
              LinkCpbGetUsedMem(queue), LinkCpbGetFreeMem(queue), LinkCpbGetHeadOffset(queue),
              LinkCpbGetTailOffset(queue));
    LogPrintf(kLogRuntime, "  SPB: size %d, packets %d, used %d, free %d, head %.f, tail %.f\n",
              int{queue.header->spbAreaSize}, queue.spbNumbers.size(), LinkSpbGetUsedPackets(queue),
              LinkSpbGetFreePackets(queue), LinkSpbGetHeadPacketNo(queue), LinkSpbGetTailPacketNo(queue));
}

void DumpImage(const LinkQueue& queue) {
    const auto size = reinterpret_cast<const std::byte*>(queue.header) - queue.section.data;
    LogPrintf(kLogRuntime, "  ALL: size %d bytes, %s %d\n", size,
              queue.head->kind == LinkQueueKind::Points ? "points" : "events", queue.changeNumbers.size());
}

}  // namespace

void DumpQueue(std::string_view name, LinkQueue& queue) {
    const LinkQueueKind kind = queue.head->kind;
    LogPrintf(kLogRuntime, "%s queue: type %d, size %d bytes\n", name, kind, queue.section.size);
    DumpBuffers(queue);
    if (kind != LinkQueueKind::History) DumpImage(queue);
}

}  // namespace velmora
