#include "desktop/operatorview/media/media_rows.h"

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

struct BlobTexts {
    std::string_view missing;
    std::string_view empty;
    std::string_view wrongSize;
    std::string_view damaged;
};

constexpr BlobTexts kImageTexts{
    "Файл изображения не найден"_cp,
    "Файл изображения пуст (%d байт)"_cp,
    "Неправильный размер файла изображения (%d байт, требуется %d байт)"_cp,
    "Файл изображения поврежден (ошибка CRC)"_cp,
};

constexpr BlobTexts kSoundTexts{
    "Файл звука не найден"_cp,
    "Файл звука пуст (%d байт)"_cp,
    "Неправильный размер файла звука (%d байт, требуется %d байт)"_cp,
    "Файл звука поврежден (ошибка CRC)"_cp,
};

}  // namespace

void MediaRows::Build(const TablePointers* tables) {
    byId_.clear();
    rows_ = tables != nullptr ? std::span<const MediaRecord>{tables->media} : std::span<const MediaRecord>{};
    blobs_ = tables != nullptr ? tables->mediaBlobs : nullptr;
    const int capacity = static_cast<int>(rows_.size());
    for (int rowNo = 1; rowNo < capacity; ++rowNo) {
        const MediaRecord& row = rows_[rowNo];
        if (row.mediaNo != 0) byId_.try_emplace(row.mediaId, rowNo);
    }
}

const MediaRecord* MediaRows::Find(std::int32_t mediaId, int* rowNo) const {
    if (mediaId <= 0) return nullptr;
    const auto found = byId_.find(mediaId);
    if (found == byId_.end()) return nullptr;
    if (rowNo != nullptr) *rowNo = found->second;
    return &rows_[found->second];
}

ByteView CheckMediaBlob(const BmArea* blobs, int rowNo, const MediaRecord& row, MediaKindText kind) {
    const BlobTexts& texts = kind == MediaKindText::Image ? kImageTexts : kSoundTexts;
    int length = 0;
    const int offset = BmGetOffset(blobs, rowNo, &length);
    if (offset <= 0) throw Exception{std::string{texts.missing}};
    if (length <= 0) throw Exception{Format(texts.empty, length)};
    if (length != row.fileSize) throw Exception{Format(texts.wrongSize, length, row.fileSize)};
    const ByteView bytes = BmGetData(blobs, rowNo);
    if (Crc32(bytes) != row.fileCrc32) throw Exception{std::string{texts.damaged}};
    return bytes;
}

}  // namespace velmora
