#include "core/queues/link_queue.h"

#include <cstring>
#include <limits>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "core/queues/link_buffers.h"
#include "core/queues/publish.h"
#include "core/time/date_time.h"

namespace velmora {
namespace {

// A smaller packet is not worth a section of its own.
constexpr int kSpbPage = 2048;

enum class Place {
    None,
    Cpb,
    Spb,
    SpbForLackOfRoom,  // dropping old packets would make room in the CPB
};

Place ChoosePlace(const LinkQueue& queue, const LinkIndexEntry& entry) {
    const auto because = [&](Place place, std::string_view reason, int bytes = 0) {
        if (LogEnabled(kLogTrace)) {
            LogPrintf(kLogTrace, "%s: Where to add packet %.f data, size %d -> %s\n", LinkQueueName(queue.header->kind),
                      entry.packetNo, entry.size,
                      bytes ? StrPrintf("%s of %d bytes", reason, bytes) : std::string{reason});
        }
        return place;
    };
    if (IndexRing(queue).Free() == 0) return because(Place::None, "???, queue is full");
    if (entry.size > queue.cpb->capacity) {
        return because(Place::Spb, "SPB, packet greater then CPB size", queue.cpb->capacity);
    }
    if (entry.size < kSpbPage) return because(Place::Cpb, "CPB, packet less then SPB page", kSpbPage);
    if (CpbRing(queue).Free() >= entry.size) return because(Place::Cpb, "CPB, there are free space in CPB");
    if (SpbRing(queue).Free() > 0) return because(Place::SpbForLackOfRoom, "SPB, there are free space in SPB");
    return because(Place::None, "???, CPB and SPB buffers are full");
}

StoreResult Store(LinkQueue& queue, std::span<const std::byte> data, LinkIndexEntry& entry) {
    switch (ChoosePlace(queue, entry)) {
        case Place::Cpb: return StoreInCpb(queue, data, entry);
        case Place::Spb: return StoreInSpb(queue, data, entry);
        case Place::SpbForLackOfRoom:
            return StoreInSpb(queue, data, entry) == StoreResult::Stored ? StoreResult::Stored : StoreResult::Full;
        default: return StoreResult::Full;
    }
}

// The number is what makes an entry count, so it is stored last and cleared first.
void PublishNumber(LinkIndexEntry& entry, double packetNo) {
    PublishBarrier();
    entry.packetNo = packetNo;
    PublishBarrier();
}

void AppendEntry(LinkQueue& queue, const LinkIndexEntry& entry) {
    RingView ring = IndexRing(queue);
    const int index = ring.Next();
    queue.entries[index] = {.time = entry.time, .location = entry.location, .size = entry.size};
    PublishNumber(queue.entries[index], entry.packetNo);
    ring.Push(1);
    LogPrintf(kLogTrace, "%s: Added packet %.f to the queue, index %d, head %d, tail %d, used %d, free %d\n",
              LinkQueueName(queue.header->kind), entry.packetNo, index, ring.Head(), ring.Tail(), ring.Used(),
              ring.Free());
}

// The newest entry for which `reached` holds, given that it holds for all older ones too; null when there is none.
template <class Predicate>
const LinkIndexEntry* FindNewest(const LinkQueue& queue, Predicate reached) {
    const RingView ring = IndexRing(queue);
    if (ring.Empty() || !reached(queue.entries[ring.Tail()])) return nullptr;
    if (reached(queue.entries[ring.Head()])) return &queue.entries[ring.Head()];
    int low = 0;
    int high = ring.Used() - 1;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (reached(queue.entries[ring.At(middle)]) ? low : high) = middle;
    }
    return &queue.entries[ring.At(low)];
}

}  // namespace

std::span<const std::byte> LinkPacket::Bytes() const {
    if (section_) return {section_->data, static_cast<std::size_t>(section_->size)};
    return copy_;
}

LinkPacketHeader LinkPacket::Header() const {
    LinkPacketHeader header;
    if (Bytes().size() >= sizeof header) std::memcpy(&header, Bytes().data(), sizeof header);
    return header;
}

std::vector<std::byte>& LinkPacket::Edit() {
    if (section_) copy_.assign(section_->data, section_->data + section_->size);
    section_.reset();
    return copy_;
}

void LinkPacket::Share(std::shared_ptr<const IpcShmRecord> section) {
    section_ = std::move(section);
}

bool LinkPacket::Release() {
    copy_.clear();
    return std::exchange(section_, nullptr) != nullptr;
}

LinkQueueLock::LinkQueueLock(LinkQueue& queue, int timeoutMs) {
    if (!queue.IsOpen()) {
        _winseterrno(kEINVAL);
        return;
    }
    const LockResult result = queue.mutex.Lock(Deadline::FromTimeout(timeoutMs));
    if (!IsAcquired(result)) {
        SetSystemError(result == LockResult::TimedOut ? kErrorTimeout : SystemErrorFromErrno(errno));
        return;
    }
    locked_ = queue.mutex;
    if (result == LockResult::OwnerDied) RepairLinkQueue(queue);
}

LinkQueueLock::~LinkQueueLock() {
    if (locked_) locked_.Unlock();
}

double LinkQueueNextPacketNo(const LinkQueue& queue) {
    return queue.IsOpen() ? queue.header->lastPacketNo + 1 : 0;
}

bool LinkQueueHasRoom(const LinkQueue& queue, std::size_t size) {
    if (!queue.IsOpen() || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    const LinkIndexEntry entry{.packetNo = queue.header->lastPacketNo + 1, .size = static_cast<int>(size)};
    switch (ChoosePlace(queue, entry)) {
        case Place::Cpb: return CpbRing(queue).Free() >= entry.size;
        case Place::Spb:
        case Place::SpbForLackOfRoom: return SpbRing(queue).Free() > 0;
        default: return false;
    }
}

int LinkQueuePutPacket(LinkQueue& queue, double time, std::span<const std::byte> data, LinkPutMode mode) {
    if (!queue.IsOpen() || data.empty() || data.size() > std::numeric_limits<int>::max()) return Fail(kEINVAL);
    LinkIndexEntry entry{.packetNo = ++queue.header->lastPacketNo, .time = time, .size = static_cast<int>(data.size())};

    StoreResult result = Store(queue, data, entry);
    while (result == StoreResult::Full && mode == LinkPutMode::Overwrite &&
           LinkQueueDelPacket(queue, nullptr, nullptr) > 0) {
        result = Store(queue, data, entry);
    }
    if (result == StoreResult::Failed) return -1;
    if (result == StoreResult::Full) {
        LogPrintf(kLogTrace, "%s: No free space for packet %.f, size %d\n", LinkQueueName(queue.header->kind),
                  entry.packetNo, entry.size);
        return Fail(kENOMEM);
    }
    AppendEntry(queue, entry);
    return 0;
}

int LinkQueueGetPacket(LinkQueue& queue, double packetNo, LinkPacket& packet) {
    packet.Release();
    if (!queue.IsOpen() || !(packetNo >= 0)) return Fail(kEINVAL);
    const LinkIndexEntry* entry = FindNewest(queue, [=](const LinkIndexEntry& e) { return e.packetNo <= packetNo; });
    return entry && entry->packetNo == packetNo ? FetchPacketData(queue, *entry, packet) : 0;
}

int LinkQueueDelPacket(LinkQueue& queue, double* packetNo, LinkPacket* packet) {
    if (packet) packet->Release();
    if (!queue.IsOpen()) return Fail(kEINVAL);
    const std::string_view name = LinkQueueName(queue.header->kind);
    RingView ring = IndexRing(queue);
    if (ring.Empty()) {
        LogPrintf(kLogTrace, "%s: Queue is empty. No packets to delete\n", name);
        return 0;
    }

    const int index = ring.Tail();
    const LinkIndexEntry oldest = queue.entries[index];
    const int result = packet ? FetchPacketData(queue, oldest, *packet) : oldest.size;
    if (packetNo) *packetNo = oldest.packetNo;
    PublishNumber(queue.entries[index], 0);
    ring.Pop(1);
    DropPacketData(queue, oldest);
    LogPrintf(kLogTrace, "%s: Deleted packet %.f from queue, index %d, head %d, tail %d, used %d, free %d\n", name,
              oldest.packetNo, index, ring.Head(), ring.Tail(), ring.Used(), ring.Free());
    return result;
}

double LinkQueueFindPacket(const LinkQueue& queue, double time) {
    if (!queue.IsOpen()) return Fail(kEINVAL);
    const auto* entry =
        FindNewest(queue, [=](const LinkIndexEntry& e) { return DtCompareDateTime(e.time, time) <= 0; });
    return entry ? entry->packetNo : kPacketNotFound;
}

int LinkQueueFreePacket(LinkQueue& queue, LinkPacket& packet) {
    const bool wasSection = packet.Release();
    if (!queue.IsOpen()) return Fail(kEINVAL);
    return wasSection ? 1 : 0;
}

double LinkQueueGetHeadPacketNo(const LinkQueue& queue) {
    return LinkQueueGetUsedPackets(queue) > 0 ? queue.entries[IndexRing(queue).Head()].packetNo : 0;
}

double LinkQueueGetTailPacketNo(const LinkQueue& queue) {
    return LinkQueueGetUsedPackets(queue) > 0 ? queue.entries[IndexRing(queue).Tail()].packetNo : 0;
}

int LinkQueueGetUsedPackets(const LinkQueue& queue) {
    return queue.IsOpen() ? IndexRing(queue).Used() : 0;
}

int LinkQueueGetFreePackets(const LinkQueue& queue) {
    return queue.IsOpen() ? IndexRing(queue).Free() : 0;
}

int LinkCpbGetHeadOffset(const LinkQueue& queue) {
    return LinkCpbGetUsedMem(queue) > 0 ? CpbRing(queue).Head() : 0;
}

int LinkCpbGetTailOffset(const LinkQueue& queue) {
    return LinkCpbGetUsedMem(queue) > 0 ? CpbRing(queue).Tail() : 0;
}

int LinkCpbGetUsedMem(const LinkQueue& queue) {
    return queue.IsOpen() ? CpbRing(queue).Used() : 0;
}

int LinkCpbGetFreeMem(const LinkQueue& queue) {
    return queue.IsOpen() ? CpbRing(queue).Free() : 0;
}

double LinkSpbGetHeadPacketNo(const LinkQueue& queue) {
    return LinkSpbGetUsedPackets(queue) > 0 ? queue.spbNumbers[SpbRing(queue).Head()].value : 0;
}

double LinkSpbGetTailPacketNo(const LinkQueue& queue) {
    return LinkSpbGetUsedPackets(queue) > 0 ? queue.spbNumbers[SpbRing(queue).Tail()].value : 0;
}

int LinkSpbGetUsedPackets(const LinkQueue& queue) {
    return queue.IsOpen() ? SpbRing(queue).Used() : 0;
}

int LinkSpbGetFreePackets(const LinkQueue& queue) {
    return queue.IsOpen() ? SpbRing(queue).Free() : 0;
}

}  // namespace velmora
