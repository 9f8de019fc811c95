#include "core/ring/ring_buffer.h"

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>

namespace velmora {
namespace {

std::size_t SlotSize(const RbHeader& ring) {
    return sizeof(RbNode) + ring.recordSize;
}

// `Part` is const exactly when the ring is.
template <class Part, class Ring>
auto* At(Ring& ring, RbPosition offset) {
    constexpr bool kIsConst = std::is_const_v<Ring>;
    auto* bytes = reinterpret_cast<std::conditional_t<kIsConst, const std::byte, std::byte>*>(&ring);
    return reinterpret_cast<std::conditional_t<kIsConst, const Part, Part>*>(bytes + offset);
}

auto& Node(auto& ring, RbPosition slot) {
    return *At<RbNode>(ring, slot);
}

auto Record(auto& ring, RbPosition slot) {
    return std::span{At<std::byte>(ring, slot + sizeof(RbNode)), static_cast<std::size_t>(ring.recordSize)};
}

RbPosition Next(const RbHeader& ring, RbPosition slot) {
    return Node(ring, slot).next;
}

bool Holds(const RbHeader& ring, std::size_t bytes, int records) {
    return records >= 0 && bytes >= static_cast<std::size_t>(records) * ring.recordSize;
}

// The number of records from a slot to the newest; -1 for a position that is not, or is no longer, among them.
int CountFrom(const RbHeader& ring, RbPosition position) {
    RbPosition slot = ring.oldest;
    for (int count = ring.count; count >= 0; --count, slot = Next(ring, slot)) {
        if (slot == position) return count;
    }
    return -1;
}

// Returns the slot after the last one copied.
RbPosition CopyOut(const RbHeader& ring, RbPosition slot, int count, std::span<std::byte> buffer, double& lastKey) {
    for (auto target = buffer.begin(); count > 0; --count, slot = Next(ring, slot)) {
        target = std::ranges::copy(Record(ring, slot), target).out;
        lastKey = Node(ring, slot).key;
    }
    return slot;
}

}  // namespace

int RbSize(int capacity, int recordSize) {
    if (capacity < 0 || recordSize < 0) return 0;
    const std::uint64_t size = (capacity + std::uint64_t{1}) * (recordSize + sizeof(RbNode)) + sizeof(RbHeader);
    return size <= std::numeric_limits<int>::max() ? static_cast<int>(size) : 0;
}

int RbInit(std::span<std::byte> memory, int capacity, int recordSize) {
    const int size = RbSize(capacity, recordSize);
    if (size == 0 || std::ssize(memory) < size) return 0;

    constexpr RbPosition kFirst = sizeof(RbHeader);
    RbHeader& ring = *new (memory.data()) RbHeader{
        .first = kFirst, .write = kFirst, .oldest = kFirst, .capacity = capacity, .recordSize = recordSize};
    RbPosition slot = kFirst;
    for (int index = 0; index <= capacity; ++index, slot += SlotSize(ring)) {
        Node(ring, slot) = {.next = index < capacity ? static_cast<RbPosition>(slot + SlotSize(ring)) : kFirst};
    }
    return size;
}

int RbCreate(OwnedRing& ring, int capacity, int recordSize) {
    try {
        ring.block.resize(RbSize(capacity, recordSize));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return RbInit(ring.block, capacity, recordSize) == 0 ? 0 : 1;
}

int RbSet(RbHeader& ring, std::span<const std::byte> record) {
    if (!Holds(ring, record.size(), 1)) return 0;
    std::ranges::copy(record.first(ring.recordSize), Record(ring, ring.write).begin());
    Node(ring, ring.write).key = ring.nextKey++;
    ring.write = Next(ring, ring.write);
    if (ring.count == ring.capacity) {
        ring.oldest = Next(ring, ring.oldest);
    } else {
        ++ring.count;
    }
    return 1;
}

int RbSetN(RbHeader& ring, std::span<const std::byte> records, int count) {
    if (!Holds(ring, records.size(), count)) return 0;
    for (; count > 0; --count, records = records.subspan(ring.recordSize)) RbSet(ring, records);
    return 1;
}

double RbLastKey(const RbHeader& ring) {
    return ring.nextKey - 1;
}

int RbScanRO(const RbHeader& ring, double key, RbPosition& found) {
    found = ring.oldest;
    for (int count = ring.count; count > 0; --count, found = Next(ring, found)) {
        if (Node(ring, found).key > key) return count;
    }
    found = kRbUnset;
    return 0;
}

int RbScan(RbHeader& ring, double key) {
    RbPosition found = kRbUnset;
    const int count = RbScanRO(ring, key, found);
    ring.cursor = found;
    return count;
}

int RbFetchRO(const RbHeader& ring, std::span<std::byte> buffer, RbPosition position, double& lastKey) {
    const int count = CountFrom(ring, position);
    if (!Holds(ring, buffer.size(), count)) return 0;
    CopyOut(ring, position, count, buffer, lastKey);
    return 1;
}

int RbFetch(const RbHeader& ring, std::span<std::byte> buffer, double& lastKey) {
    return RbFetchRO(ring, buffer, ring.cursor, lastKey);
}

int RbExtract(RbHeader& ring, std::span<std::byte> buffer, double& lastKey) {
    if (ring.cursor == kRbUnset) return 1;
    if (RbFetch(ring, buffer, lastKey) == 0) return 0;
    ring.count -= CountFrom(ring, ring.cursor);
    ring.write = ring.cursor;
    ring.cursor = kRbUnset;
    return 1;
}

int RbExtractN(RbHeader& ring, std::span<std::byte> buffer, int max, int& copied, double& lastKey) {
    copied = 0;
    const int available = CountFrom(ring, ring.cursor);
    const int count = std::min(max, available);
    if (!Holds(ring, buffer.size(), count)) return 0;

    RbPosition target = ring.cursor;
    RbPosition source = CopyOut(ring, ring.cursor, count, buffer, lastKey);
    for (; source != ring.write; source = Next(ring, source), target = Next(ring, target)) {
        std::ranges::copy(Record(ring, source), Record(ring, target).begin());
        Node(ring, target).key = Node(ring, source).key;
    }
    ring.write = target;
    ring.count -= count;
    copied = count;
    return available - count;
}

int RbExtract1(RbHeader& ring, std::span<std::byte> buffer, double& lastKey) {
    int copied = 0;
    return RbExtractN(ring, buffer, 1, copied, lastKey);
}

std::byte* RbFind(RbHeader& ring, std::span<const std::byte> record) {
    if (ring.cursor == kRbUnset || !Holds(ring, record.size(), 1)) return nullptr;
    for (RbPosition slot = ring.cursor; slot != ring.write; slot = Next(ring, slot)) {
        if (std::ranges::equal(Record(ring, slot), record.first(ring.recordSize))) return Record(ring, slot).data();
    }
    return nullptr;
}

}  // namespace velmora
