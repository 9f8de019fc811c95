// What the POINTS, HISTORY and EVENTS queues share: numbered packets in a ring, the oldest dropped first.
// Nothing here locks: hold a LinkQueueLock around every call. Packet numbers are whole doubles, counted from 1.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "core/ipc/ipc.h"
#include "core/records/event.h"
#include "core/records/link_packet.h"
#include "core/records/link_queue_area.h"
#include "core/records/point.h"

namespace velmora {

constexpr double kNoPacket = -1;        // a reader that has seen nothing; a record that has never changed
constexpr double kPacketNotFound = -2;  // of LinkQueueFindPacket

// A packet that was taken from a queue: a private copy, or the packet's own section. It stays valid without the lock
// and after the queue has dropped it, and is released with the object. Reusing the object reuses its memory.
class VELMORA_API LinkPacket {
public:
    std::span<const std::byte> Bytes() const;

    // A packet of zeros stands in for one that is too short to have a header.
    LinkPacketHeader Header() const;

    // Makes the packet private, so that no other reader sees the change.
    std::vector<std::byte>& Edit();

    void Share(std::shared_ptr<const IpcShmRecord> section);

    // True when it was a section.
    bool Release();

private:
    std::vector<std::byte> copy_;
    std::shared_ptr<const IpcShmRecord> section_;
};

// A packet's own section, which exists for as long as its writer or a reader holds it.
struct HeldLinkSection {
    double packetNo = kNoPacket;
    std::shared_ptr<const IpcShmRecord> section;
};

// One process's attachment to a queue; it closes with the object. Do not use a handle after moving from it.
struct LinkQueue {
    bool IsOpen() const { return header != nullptr; }

    NamedMutex mutex;
    IpcShmRecord section;
    LinkSectionHead* head = nullptr;

    // The latest state of every point or every event, and the number of the packet that carried it.
    std::span<PointRuntime> pointImage;
    std::span<EventRuntime> eventImage;
    std::span<LinkPacketNo> changeNumbers;

    LinkQueueHeader* header = nullptr;
    std::span<LinkIndexEntry> entries;
    LinkCpbHeader* cpb = nullptr;
    std::span<std::byte> cpbData;
    LinkSpbHeader* spb = nullptr;
    std::span<LinkPacketNo> spbNumbers;
    std::vector<HeldLinkSection> heldSections;  // by SPB slot: those that this process wrote
};

// Owns the queue's mutex for a scope, and first repairs what a process that died with it has left half done.
// Never lock the mutex in another way. When it tests false the error code is set.
class [[nodiscard]] VELMORA_API LinkQueueLock {
public:
    explicit LinkQueueLock(LinkQueue& queue, int timeoutMs = -1);
    LinkQueueLock(const LinkQueueLock&) = delete;
    LinkQueueLock& operator=(const LinkQueueLock&) = delete;
    ~LinkQueueLock();

    explicit operator bool() const { return static_cast<bool>(locked_); }

private:
    NamedMutex locked_;
};

enum class LinkPutMode { KeepOldest = 0, Overwrite = 1 };

// The number that the next put will use.
VELMORA_API double LinkQueueNextPacketNo(const LinkQueue& queue);

// Whether a packet of that size would be put now without dropping one. Call it under the queue's lock.
VELMORA_API bool LinkQueueHasRoom(const LinkQueue& queue, std::size_t size);

// 0, or -1 with ENOMEM when there is no room. A put that fails still uses up its number.
VELMORA_API int LinkQueuePutPacket(LinkQueue& queue, double time, std::span<const std::byte> data, LinkPutMode mode);

// The packet's size; 0 when the queue does not hold it, or when its section has gone with its writer.
VELMORA_API int LinkQueueGetPacket(LinkQueue& queue, double packetNo, LinkPacket& packet);

// Removes the oldest packet and returns its size, or with `packet` the result of fetching it; 0 when there is none.
VELMORA_API int LinkQueueDelPacket(LinkQueue& queue, double* packetNo, LinkPacket* packet);

// The newest packet that is not later than `time`, or kPacketNotFound.
VELMORA_API double LinkQueueFindPacket(const LinkQueue& queue, double time);

// Releases a packet early: 1 when it was a section, 0 when it was a copy.
VELMORA_API int LinkQueueFreePacket(LinkQueue& queue, LinkPacket& packet);

// The head is the newest and the tail the oldest. All give 0 for a closed queue, the positions also for an empty one.
VELMORA_API double LinkQueueGetHeadPacketNo(const LinkQueue& queue);
VELMORA_API double LinkQueueGetTailPacketNo(const LinkQueue& queue);
VELMORA_API int LinkQueueGetUsedPackets(const LinkQueue& queue);
VELMORA_API int LinkQueueGetFreePackets(const LinkQueue& queue);

VELMORA_API int LinkCpbGetHeadOffset(const LinkQueue& queue);
VELMORA_API int LinkCpbGetTailOffset(const LinkQueue& queue);
VELMORA_API int LinkCpbGetUsedMem(const LinkQueue& queue);
VELMORA_API int LinkCpbGetFreeMem(const LinkQueue& queue);

VELMORA_API double LinkSpbGetHeadPacketNo(const LinkQueue& queue);
VELMORA_API double LinkSpbGetTailPacketNo(const LinkQueue& queue);
VELMORA_API int LinkSpbGetUsedPackets(const LinkQueue& queue);
VELMORA_API int LinkSpbGetFreePackets(const LinkQueue& queue);

}  // namespace velmora
