#include "tools/viewers/frame/blobs.h"

#include "core/shm/blob_area.h"

namespace velmora {

std::optional<Blob> FindBlob(const BmArea* area, int slot, std::string_view recordName, std::string_view unavailable) {
    int length = 0;
    const int offset = BmGetOffset(area, slot, &length);
    if (offset < 1) {
        LogFailure(kLogStart, RuntimeFormat{unavailable}, recordName, slot);
        return std::nullopt;
    }
    return Blob{offset, BmGetData(area, slot)};
}

}  // namespace velmora
