// The data of a record in a blob area of the segment: where it lies, and a copy of it into a file.
// Blob areas are changed only between work cycles, so a viewer reads them in place.
#pragma once

#include <optional>

#include "core/records/blob_directory.h"
#include "platform/os/bytes.h"
#include "tools/viewers/frame/tool.h"

namespace velmora {

struct Blob {
    int offset = 0;  // from the start of the area
    ByteView bytes;
};

// `unavailable` takes the record's name, its number and the last error. Says so and returns none when the slot
// holds nothing.
std::optional<Blob> FindBlob(const BmArea* area, int slot, std::string_view recordName, std::string_view unavailable);

}  // namespace velmora
