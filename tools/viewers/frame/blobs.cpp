#include "tools/viewers/frame/blobs.h"

#include "core/shm/blob_area.h"

namespace velmora {
namespace {

// A damaged directory can place a slot, or a blob, beyond the end of its area: such bytes belong to another table or
// lie outside the segment, and are no record's data.
std::int64_t SlotEnd(int slot) {
    return sizeof(BmArea) + (std::int64_t{slot} + 1) * sizeof(BmSlot);
}

bool SlotFits(const BmArea& area, int slot) {
    return slot < 0 || slot >= area.slotCount || SlotEnd(slot) <= area.size;
}

bool BlobFits(const BmArea& area, int slot, int offset, int length) {
    return offset >= SlotEnd(slot) && length > 0 && std::int64_t{offset} + length <= area.size;
}

}  // namespace

std::optional<Blob> FindBlob(const BmArea* area, int slot, std::string_view recordName, std::string_view unavailable) {
    int length = 0;
    int offset = -1;
    if (area && !SlotFits(*area, slot)) {
        _winseterrno(kEINVAL);
    } else if ((offset = BmGetOffset(area, slot, &length)) > 0 && !BlobFits(*area, slot, offset, length)) {
        _winseterrno(kEINVAL);
        offset = -1;
    }
    if (offset < 1) {
        LogFailure(kLogStart, RuntimeFormat{unavailable}, recordName, slot);
        return std::nullopt;
    }
    return Blob{offset, BmGetData(area, slot)};
}

}  // namespace velmora
