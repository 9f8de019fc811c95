// The two places where a link queue keeps its packets' bytes, and the arithmetic of its rings.
// The caller holds the queue's mutex. Bytes belong to a packet only once an index entry names them.
#pragma once

#include <string_view>

#include "core/queues/link_queue.h"

namespace velmora {

// A ring's positions together with its capacity.
class RingView {
public:
    static constexpr int kEmpty = -1;

    RingView(LinkRing& ring, int capacity) : ring_{ring}, capacity_{capacity} {}

    bool Empty() const { return ring_.head == kEmpty; }
    int Head() const { return ring_.head; }
    int Tail() const { return ring_.tail; }
    int Used() const { return Empty() ? 0 : Wrap(std::int64_t{ring_.head} - ring_.tail + capacity_) + 1; }
    int Free() const { return capacity_ - Used(); }

    // The position of the n-th element from the oldest, and of the next one to be added.
    int At(int n) const { return Wrap(std::int64_t{ring_.tail} + n); }
    int Next() const { return At(Used()); }

    void Push(int count) { ring_.head = Wrap(std::int64_t{Next()} + count - 1); }

    void Pop(int count) {
        if (count >= Used()) ring_.head = kEmpty;
        ring_.tail = At(count);
    }

    void Clear() { ring_ = {.head = kEmpty}; }

    // For a rebuild, oldest first: makes the ring end with `count` elements at `position`.
    void ExtendTo(int position, int count) {
        if (Empty()) ring_.tail = position;
        ring_.head = Wrap(std::int64_t{position} + count - 1);
    }

private:
    int Wrap(std::int64_t position) const { return static_cast<int>(position % capacity_); }

    LinkRing& ring_;
    int capacity_;
};

inline RingView IndexRing(const LinkQueue& queue) {
    return {queue.header->ring, queue.header->capacity};
}

inline RingView CpbRing(const LinkQueue& queue) {
    return {queue.cpb->ring, queue.cpb->capacity};
}

inline RingView SpbRing(const LinkQueue& queue) {
    return {queue.spb->ring, queue.spb->capacity};
}

// "POINTS", "HISTORY", "EVENTS" or "UNKNOWN".
std::string_view LinkQueueName(LinkQueueKind kind);

enum class StoreResult { Stored, Full, Failed };

// These take the packet's number from the entry and set its location.
StoreResult StoreInCpb(LinkQueue& queue, std::span<const std::byte> data, LinkIndexEntry& entry);
StoreResult StoreInSpb(LinkQueue& queue, std::span<const std::byte> data, LinkIndexEntry& entry);

// The entry's size, or 0 when its bytes cannot be had.
int FetchPacketData(LinkQueue& queue, const LinkIndexEntry& entry, LinkPacket& packet);

// For the oldest packet only.
void DropPacketData(LinkQueue& queue, const LinkIndexEntry& entry);

// Sets all three rings by the index entries, which alone can be trusted after a process died with the mutex.
void RepairLinkQueue(LinkQueue& queue);

}  // namespace velmora
