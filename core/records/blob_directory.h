// The start of a blob area: its header, then one slot for each record number, then the blobs.
// Offsets count from the header, so an area can be copied as a whole.
#pragma once

#include <cstdint>

namespace velmora {

constexpr std::int32_t kBmNoSlot = -1;

struct [[gnu::packed]] BmArea {
    std::int32_t slotCount = 0;
    std::int32_t size = 0;  // header and directory included
    std::int32_t usedEnd = 0;
    std::int32_t first = 0;  // slots are linked in the order of their blobs
    std::int32_t last = 0;
};
static_assert(sizeof(BmArea) == 20);

struct [[gnu::packed]] BmSlot {
    std::int32_t offset = 0;
    std::int32_t length = 0;  // 0 in a free slot
    std::int32_t previous = 0;
    std::int32_t next = 0;
};
static_assert(sizeof(BmSlot) == 16);

}  // namespace velmora
