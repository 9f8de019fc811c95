#include "desktop/operatorview/media/image_store.h"

#include <vector>

#include "desktop/common/runtime_names/core_binding.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kLevelErrors = 4;
constexpr int kLevelConfiguration = 10;

}  // namespace

TMsJournal DefaultMsJournal() {
    return [](int level, std::string_view text) { LogPrintStr(level, text); };
}

VELMORA_DESCRIBE(TMsImageStore) {}

bool TMsImageStore::LoadImage(std::int32_t mediaId, TImageStoreItem& item) {
    const WaitCursor busy;
    if (mediaId <= 0) return false;
    int rowNo = 0;
    const MediaRecord* const row = rows_.Find(mediaId, &rowNo);
    if (row == nullptr) {
        journal_(kLevelConfiguration, Format("Изображение %d не найдено в таблице изображений"_cp, mediaId));
        return false;
    }
    try {
        item.mediaId = row->mediaId;
        item.idno = row->idno;
        item.SetTransparentColor(static_cast<TColor>(row->transColor));
        const ByteView bytes = CheckMediaBlob(rows_.Blobs(), rowNo, *row, MediaKindText::Image);
        TBitmap picture;
        if (!LoadPictureFromBuffer(picture, row->fileExt.View(), bytes)) {
            throw Exception{Format("Неизвестный формат изображения \"%s\""_cp, row->fileExt.View())};
        }
        item.SetPicture(picture);
        return true;
    } catch (const std::exception& error) {
        journal_(kLevelErrors, Format("Ошибка загрузки изображения \"%s\" (ИД %d). %s"_cp, row->mediaName.View(),
                                      mediaId, error.what()));
        return false;
    }
}

void TMsImageStore::InvalidateChangedImages() {
    // A picture whose row is gone stays as it is: only a new revision of a row replaces one.
    std::vector<std::int32_t> changed;
    for (int index = 0; index < Count(); ++index) {
        const TImageStoreItem& item = GetItem(index);
        const MediaRecord* const row = rows_.Find(item.mediaId);
        if (row != nullptr && row->idno != item.idno) changed.push_back(item.mediaId);
    }
    for (const std::int32_t mediaId : changed) RemoveImage(mediaId);
}

}  // namespace velmora
