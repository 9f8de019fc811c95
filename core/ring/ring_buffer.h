// A ring of fixed-size records, each keyed by its running number; when it is full the oldest is overwritten.
// Its links are offsets from the header, so it may lie in shared memory. It has no lock: its users guard it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/os/export.h"

namespace velmora {

// A slot, as its offset from the header.
using RbPosition = std::uint32_t;
inline constexpr RbPosition kRbUnset = 0;

// Followed by capacity + 1 slots; one is always free.
struct [[gnu::packed]] RbHeader {
    RbPosition first;
    RbPosition write;
    RbPosition oldest;
    RbPosition cursor;
    double nextKey;
    std::int32_t capacity;
    std::int32_t count;
    std::int32_t recordSize;
};
static_assert(sizeof(RbHeader) == 36 && offsetof(RbHeader, nextKey) == 16);

// The head of a slot, followed by the record.
struct [[gnu::packed]] RbNode {
    RbPosition next;
    double key;
};
static_assert(sizeof(RbNode) == 12);

// A ring in memory of its own.
struct OwnedRing {
    RbHeader& Header() { return *reinterpret_cast<RbHeader*>(block.data()); }

    std::vector<std::byte> block;
};

// Unless it says otherwise, a function returns 1, or 0 for a bad argument such as a buffer that is too small.

// The bytes that a ring takes, or 0.
VELMORA_API int RbSize(int capacity, int recordSize);
// Builds an empty ring, whose header is the start of `memory`. Returns the bytes used, or 0.
VELMORA_API int RbInit(std::span<std::byte> memory, int capacity, int recordSize);
VELMORA_API int RbCreate(OwnedRing& ring, int capacity, int recordSize);

VELMORA_API int RbSet(RbHeader& ring, std::span<const std::byte> record);
VELMORA_API int RbSetN(RbHeader& ring, std::span<const std::byte> records, int count);
// -1 before the first write.
VELMORA_API double RbLastKey(const RbHeader& ring);

// Find the oldest record with a greater key and return how many there are from it on. RbScan puts the cursor there.
VELMORA_API int RbScanRO(const RbHeader& ring, double key, RbPosition& found);
VELMORA_API int RbScan(RbHeader& ring, double key);

// Copy the records from the position, or the cursor, to the newest; 0 when it is unset.
VELMORA_API int RbFetchRO(const RbHeader& ring, std::span<std::byte> buffer, RbPosition position, double& lastKey);
VELMORA_API int RbFetch(const RbHeader& ring, std::span<std::byte> buffer, double& lastKey);

// Takes the records from the cursor to the newest out of the ring and unsets the cursor.
VELMORA_API int RbExtract(RbHeader& ring, std::span<std::byte> buffer, double& lastKey);
// Take at most `max` records (or one) from the cursor on, and return how many later ones moved down into their slots.
VELMORA_API int RbExtractN(RbHeader& ring, std::span<std::byte> buffer, int max, int& copied, double& lastKey);
VELMORA_API int RbExtract1(RbHeader& ring, std::span<std::byte> buffer, double& lastKey);

// The first equal record from the cursor on, inside the ring; null when there is none.
VELMORA_API std::byte* RbFind(RbHeader& ring, std::span<const std::byte> record);

}  // namespace velmora
