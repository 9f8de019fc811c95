#include "core/shm/blob_area.h"

#include <cstring>
#include <limits>

#include "core/errors/errors.h"

namespace velmora {
namespace {

constexpr std::int64_t kAlignment = 4;
constexpr std::int64_t kLeastBytesPerSlot = sizeof(BmSlot) + 5;

// Rounds up so that at least one zero follows the blob.
std::int64_t Footprint(std::int64_t length) {
    return length / kAlignment * kAlignment + kAlignment;
}

int DataStart(int slotCount) {
    return static_cast<int>(sizeof(BmArea) + static_cast<std::size_t>(slotCount) * sizeof(BmSlot));
}

std::byte* At(BmArea* area, int offset) {
    return reinterpret_cast<std::byte*>(area) + offset;
}

BmSlot& Slot(BmArea* area, int slot) {
    return reinterpret_cast<BmSlot*>(area + 1)[slot];
}

const BmSlot& Slot(const BmArea* area, int slot) {
    return reinterpret_cast<const BmSlot*>(area + 1)[slot];
}

int CheckSlot(const BmArea* area, int slot) {
    if (!area || slot < 0) return Fail(kEINVAL);
    return slot < area->slotCount ? 0 : Fail(kENOENT);
}

}  // namespace

int BmInit(BmArea* area, int size, int slotCount) {
    if (!area || size <= 0 || slotCount <= 0) return Fail(kEINVAL);
    if (size < slotCount * kLeastBytesPerSlot + std::int64_t{sizeof(BmArea)}) return Fail(kENOMEM);
    *area = {slotCount, size, DataStart(slotCount), kBmNoSlot, kBmNoSlot};
    for (int slot = 0; slot < slotCount; ++slot) Slot(area, slot) = {};
    return 0;
}

int BmInsertZeros(BmArea* area, int slot, int length) {
    if (length <= 0) return Fail(kEINVAL);
    if (CheckSlot(area, slot) < 0) return -1;
    if (Slot(area, slot).length != 0) return Fail(kEEXIST);
    const int offset = area->usedEnd;
    const std::int64_t footprint = Footprint(length);
    if (footprint > area->size - offset) return Fail(kENOMEM);

    std::memset(At(area, offset), 0, static_cast<std::size_t>(footprint));
    area->usedEnd += static_cast<int>(footprint);
    Slot(area, slot) = {.offset = offset, .length = length, .previous = area->last, .next = kBmNoSlot};
    if (area->last == kBmNoSlot) {
        area->first = slot;
    } else {
        Slot(area, area->last).next = slot;
    }
    area->last = slot;
    return offset;
}

int BmInsert(BmArea* area, int slot, std::span<const std::byte> data) {
    if (data.size() > std::numeric_limits<int>::max()) return Fail(kENOMEM);
    const int offset = BmInsertZeros(area, slot, static_cast<int>(data.size()));
    if (offset > 0) std::memcpy(At(area, offset), data.data(), data.size());
    return offset;
}

int BmDelete(BmArea* area, int slot) {
    if (BmGetOffset(area, slot) <= 0) return -1;
    const BmSlot deleted = Slot(area, slot);
    if (deleted.previous == kBmNoSlot) {
        area->first = deleted.next;
    } else {
        Slot(area, deleted.previous).next = deleted.next;
    }
    if (deleted.next == kBmNoSlot) {
        area->last = deleted.previous;
    } else {
        Slot(area, deleted.next).previous = deleted.previous;
    }
    Slot(area, slot) = {};
    return 0;
}

void BmDefragment(BmArea* area) {
    if (!area) return;
    int position = DataStart(area->slotCount);
    for (int index = area->first; index != kBmNoSlot; index = Slot(area, index).next) {
        BmSlot& slot = Slot(area, index);
        const auto footprint = static_cast<int>(Footprint(slot.length));
        if (slot.offset != position) {
            std::memmove(At(area, position), At(area, slot.offset), static_cast<std::size_t>(footprint));
            slot.offset = position;
        }
        position += footprint;
    }
    area->usedEnd = position;
}

int BmGetOffset(const BmArea* area, int slot, int* length) {
    if (CheckSlot(area, slot) < 0) return -1;
    const BmSlot& found = Slot(area, slot);
    if (length) *length = found.length;
    if (found.length != 0) return found.offset;
    _winseterrno(kENOENT);
    return 0;
}

int BmGetSize(const BmArea* area, int slot) {
    int length = 0;
    return BmGetOffset(area, slot, &length) < 0 ? -1 : length;
}

std::span<const std::byte> BmGetData(const BmArea* area, int slot) {
    int length = 0;
    const int offset = BmGetOffset(area, slot, &length);
    if (offset <= 0) return {};
    return {reinterpret_cast<const std::byte*>(area) + offset, static_cast<std::size_t>(length)};
}

std::span<std::byte> BmGetData(BmArea* area, int slot) {
    int length = 0;
    const int offset = BmGetOffset(area, slot, &length);
    if (offset <= 0) return {};
    return {At(area, offset), static_cast<std::size_t>(length)};
}

}  // namespace velmora
