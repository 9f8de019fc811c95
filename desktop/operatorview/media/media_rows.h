// The rows of a runtime's MEDIA table by media id, and the file bytes of a row checked against its size and CRC.
// The index is rebuilt at every configuration load; between loads the tables do not change.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/records/display.h"
#include "core/shm/segment.h"
#include "platform/os/bytes.h"

namespace velmora {

enum class MediaKindText { Image, Sound };

class MediaRows {
public:
    // Rows 1 to capacity - 1 that are in use; the first row of an id wins.
    void Build(const TablePointers* tables);
    // Ids of 0 and below are never found. The row number is written when asked.
    const MediaRecord* Find(std::int32_t mediaId, int* rowNo = nullptr) const;
    std::span<const MediaRecord> Rows() const { return rows_; }
    const BmArea* Blobs() const { return blobs_; }

private:
    std::span<const MediaRecord> rows_;
    const BmArea* blobs_ = nullptr;
    std::unordered_map<std::int32_t, int> byId_;
};

// The bytes of the row's file, or an Exception with the text of the first check that fails.
ByteView CheckMediaBlob(const BmArea* blobs, int rowNo, const MediaRecord& row, MediaKindText kind);

}  // namespace velmora
