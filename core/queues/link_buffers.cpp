#include "core/queues/link_buffers.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/errors/errors.h"
#include "core/log/log.h"

namespace velmora {
namespace {

bool IsInCpb(const LinkIndexEntry& entry) {
    return entry.location > 0;
}

bool IsInSpb(const LinkIndexEntry& entry) {
    return entry.location < 0;
}

int CpbOffset(const LinkIndexEntry& entry) {
    return entry.location - 1;
}

int SpbSlot(const LinkIndexEntry& entry) {
    return -entry.location - 1;
}

// A packet is megabytes in a busy cycle; this copies it in blocks where an element-wise copy went byte by byte.
void CopyBytes(std::span<const std::byte> from, std::byte* to) {
    if (!from.empty()) std::memcpy(to, from.data(), from.size());
}

std::string_view NameOf(const LinkQueue& queue) {
    return LinkQueueName(queue.header->kind);
}

std::string SectionName(const LinkQueue& queue, int slot, double packetNo) {
    const std::string name = StrPrintf("%s%d_spb%d_pkt%.f", "link", queue.spb->kind, slot, packetNo);
    return VelGetObjectName(queue.spb->admId, name);
}

// A packet that reaches the end of the buffer goes on at its start.
struct CpbPieces {
    std::span<std::byte> first;
    std::span<std::byte> second;
};

CpbPieces PiecesOf(const LinkQueue& queue, const LinkIndexEntry& entry) {
    const auto size = static_cast<std::size_t>(entry.size);
    const std::span<std::byte> toEnd = queue.cpbData.subspan(static_cast<std::size_t>(CpbOffset(entry)));
    const std::size_t beforeWrap = std::min(size, toEnd.size());
    return {toEnd.first(beforeWrap), queue.cpbData.first(size - beforeWrap)};
}

std::shared_ptr<IpcShmRecord> CreatePacketSection(const LinkQueue& queue, int slot, const LinkIndexEntry& entry) {
    auto section = std::make_shared<IpcShmRecord>();
    const int result = IpcCreateShm(SectionName(queue, slot, entry.packetNo), entry.size, 0, *section);
    if (result == kIpcCreated) return section;

    const int code = result == kIpcExisted ? _winmaperr(kEEXIST) : _wingeterrno();
    if (result == kIpcExisted) {
        LogPrintf(kLogDebug, "Unable to create SHM for %s packet %.f, size %d. SHM already exists\n", NameOf(queue),
                  entry.packetNo, entry.size);
    } else {
        LogPrintf(kLogDebug, "Unable to create SHM for %s packet %.f, size %d. Error code %d. %s\n", NameOf(queue),
                  entry.packetNo, entry.size, code, _winstrerr(code));
    }
    SetSystemError(code);
    return nullptr;
}

std::shared_ptr<const IpcShmRecord> OpenPacketSection(const LinkQueue& queue, const LinkIndexEntry& entry) {
    const HeldLinkSection& held = queue.heldSections[SpbSlot(entry)];
    if (held.packetNo == entry.packetNo) return held.section;
    auto section = std::make_shared<IpcShmRecord>();
    const std::string name = SectionName(queue, SpbSlot(entry), entry.packetNo);
    if (IpcOpenShm(name, kIpcReadOnly, *section) < 0 || section->size != entry.size) return nullptr;
    LogPrintf(kLogTrace, "%s: Opened SHM for packet %.f, size %d\n", NameOf(queue), entry.packetNo, entry.size);
    return section;
}

int FetchFromCpb(const LinkQueue& queue, const LinkIndexEntry& entry, LinkPacket& packet) {
    const CpbPieces pieces = PiecesOf(queue, entry);
    std::vector<std::byte>& copy = packet.Edit();
    copy.assign(pieces.first.begin(), pieces.first.end());
    copy.insert(copy.end(), pieces.second.begin(), pieces.second.end());
    LogPrintf(kLogTrace, "%s: Got data of packet %.f from CPB, offset %d, size %d\n", NameOf(queue), entry.packetNo,
              CpbOffset(entry), entry.size);
    return entry.size;
}

int FetchFromSpb(const LinkQueue& queue, const LinkIndexEntry& entry, LinkPacket& packet) {
    std::shared_ptr<const IpcShmRecord> section = OpenPacketSection(queue, entry);
    if (!section) return 0;
    packet.Share(std::move(section));
    LogPrintf(kLogTrace, "%s: Got data of packet %.f from SPB, index %d\n", NameOf(queue), entry.packetNo,
              SpbSlot(entry));
    return entry.size;
}

void DropFromCpb(LinkQueue& queue, const LinkIndexEntry& entry) {
    RingView ring = CpbRing(queue);
    if (ring.Used() < entry.size) {
        LogPrintf(kLogTrace, "%s: CPB buffer is empty. No packets to delete\n", NameOf(queue));
        return _winseterrno(kENOENT);
    }
    ring.Pop(entry.size);
    LogPrintf(kLogTrace,
              "%s: Deleted packet %.f data from CPB, offset %d, size %d, head %d, tail %d, used %d, free %d\n",
              NameOf(queue), entry.packetNo, CpbOffset(entry), entry.size, ring.Head(), ring.Tail(), ring.Used(),
              ring.Free());
}

void DropFromSpb(LinkQueue& queue, const LinkIndexEntry& entry) {
    RingView ring = SpbRing(queue);
    if (ring.Empty()) {
        LogPrintf(kLogTrace, "%s: SPB buffer is empty. No packets to delete\n", NameOf(queue));
        return _winseterrno(kENOENT);
    }
    const int slot = ring.Tail();
    queue.spbNumbers[slot].value = kNoPacket;
    queue.heldSections[slot] = {};
    queue.spb->bytesHeld -= entry.size;
    ring.Pop(1);
    LogPrintf(kLogTrace, "%s: Deleted packet %.f data from SPB, index %d, head %d, tail %d, used %d, free %d\n",
              NameOf(queue), entry.packetNo, slot, ring.Head(), ring.Tail(), ring.Used(), ring.Free());
}

void RebuildIndexRing(LinkQueue& queue) {
    const LinkIndexEntry* oldest = nullptr;
    int used = 0;
    for (const LinkIndexEntry& entry : queue.entries) {
        if (entry.packetNo == 0) continue;
        ++used;
        if (!oldest || entry.packetNo < oldest->packetNo) oldest = &entry;
    }
    RingView ring = IndexRing(queue);
    ring.Clear();
    if (oldest) ring.ExtendTo(static_cast<int>(oldest - queue.entries.data()), used);
}

void RebuildBuffers(LinkQueue& queue) {
    CpbRing(queue).Clear();
    SpbRing(queue).Clear();
    queue.spb->bytesHeld = 0;
    std::ranges::fill(queue.spbNumbers, LinkPacketNo{kNoPacket});

    const RingView index = IndexRing(queue);
    for (int n = 0; n < index.Used(); ++n) {
        const LinkIndexEntry& entry = queue.entries[index.At(n)];
        if (IsInCpb(entry)) CpbRing(queue).ExtendTo(CpbOffset(entry), entry.size);
        if (!IsInSpb(entry)) continue;
        SpbRing(queue).ExtendTo(SpbSlot(entry), 1);
        queue.spbNumbers[SpbSlot(entry)].value = entry.packetNo;
        queue.spb->bytesHeld += entry.size;
    }
}

}  // namespace

std::string_view LinkQueueName(LinkQueueKind kind) {
    switch (kind) {
        case LinkQueueKind::Points: return "POINTS";
        case LinkQueueKind::History: return "HISTORY";
        case LinkQueueKind::Events: return "EVENTS";
        default: return "UNKNOWN";
    }
}

StoreResult StoreInCpb(LinkQueue& queue, std::span<const std::byte> data, LinkIndexEntry& entry) {
    RingView ring = CpbRing(queue);
    if (ring.Free() < entry.size) {
        LogPrintf(kLogTrace, "%s: CPB buffer is full. Delete oldest packets first\n", NameOf(queue));
        return StoreResult::Full;
    }
    entry.location = ring.Next() + 1;
    const CpbPieces pieces = PiecesOf(queue, entry);
    CopyBytes(data.first(pieces.first.size()), pieces.first.data());
    CopyBytes(data.last(pieces.second.size()), pieces.second.data());
    ring.Push(entry.size);
    LogPrintf(kLogTrace, "%s: Added packet %.f data to CPB, offset %d, size %d, head %d, tail %d, used %d, free %d\n",
              NameOf(queue), entry.packetNo, CpbOffset(entry), entry.size, ring.Head(), ring.Tail(), ring.Used(),
              ring.Free());
    return StoreResult::Stored;
}

StoreResult StoreInSpb(LinkQueue& queue, std::span<const std::byte> data, LinkIndexEntry& entry) {
    RingView ring = SpbRing(queue);
    if (ring.Free() == 0) {
        LogPrintf(kLogTrace, "%s: SPB buffer is full. Delete oldest packets first\n", NameOf(queue));
        return StoreResult::Full;
    }
    const int slot = ring.Next();
    const std::shared_ptr<IpcShmRecord> section = CreatePacketSection(queue, slot, entry);
    if (!section) return StoreResult::Failed;
    LogPrintf(kLogTrace, "%s: Created SHM for packet %.f, size %d\n", NameOf(queue), entry.packetNo, entry.size);

    // A fault for every page would take most of a busy cycle. Where the kernel lacks this advice, the copy pays them.
    const std::span<std::byte> pages = section->section.Memory();
    ::madvise(pages.data(), pages.size(), MADV_POPULATE_WRITE);
    CopyBytes(data, section->data);
    entry.location = -(slot + 1);
    // What this process may still hold in a free slot is a packet that another process has removed.
    queue.heldSections[slot] = {entry.packetNo, section};
    queue.spbNumbers[slot].value = entry.packetNo;
    queue.spb->bytesHeld += entry.size;
    ring.Push(1);
    LogPrintf(kLogTrace, "%s: Added packet %.f data to SPB, index %d, size %d, head %d, tail %d, used %d, free %d\n",
              NameOf(queue), entry.packetNo, slot, entry.size, ring.Head(), ring.Tail(), ring.Used(), ring.Free());
    return StoreResult::Stored;
}

int FetchPacketData(LinkQueue& queue, const LinkIndexEntry& entry, LinkPacket& packet) try {
    if (IsInCpb(entry)) return FetchFromCpb(queue, entry, packet);
    return IsInSpb(entry) ? FetchFromSpb(queue, entry, packet) : entry.size;
} catch (const std::bad_alloc&) {
    packet.Release();
    _winseterrno(kENOMEM);
    return 0;
}

void DropPacketData(LinkQueue& queue, const LinkIndexEntry& entry) {
    if (IsInCpb(entry)) DropFromCpb(queue, entry);
    if (IsInSpb(entry)) DropFromSpb(queue, entry);
}

void RepairLinkQueue(LinkQueue& queue) {
    RebuildIndexRing(queue);
    RebuildBuffers(queue);
    // A writer that died between the image and its put has promised a packet. Using that number up leaves a gap,
    // which readers fill from the image.
    for (const LinkPacketNo change : queue.changeNumbers) {
        if (change.value > queue.header->lastPacketNo) queue.header->lastPacketNo = change.value;
    }
}

}  // namespace velmora
