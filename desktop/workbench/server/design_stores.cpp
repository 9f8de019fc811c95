#include "desktop/workbench/server/design_stores.h"

#include "desktop/common/client/client_data_set2.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

// FILE_DATA, FILE_EXT, TRANS_COLOR and IDNO of a media record; null when there is none.
Variant MediaRow(TClientDataSet2* media, std::int32_t mediaId) {
    if (!media || !media->Active() || mediaId <= 0) return Variant::Null();
    return media->Lookup("MEDIA_ID", mediaId, "FILE_DATA;FILE_EXT;TRANS_COLOR;IDNO");
}

}  // namespace

VELMORA_DESCRIBE(TDesignImageStore) {}
VELMORA_DESCRIBE(TDesignSoundStore) {}

bool TDesignImageStore::LoadImage(std::int32_t mediaId, TImageStoreItem& item) {
    const Variant row = MediaRow(media, mediaId);
    if (!row.HasValue()) return false;
    const VarArray& values = row.AsArray();
    const std::string bytes = values[0].AsString();
    TBitmap picture;
    if (!LoadPictureFromBuffer(picture, values[1].AsString(), AsBytes(bytes))) return false;
    item.mediaId = mediaId;
    item.idno = values[3].AsInt();
    item.SetTransparentColor(static_cast<TColor>(values[2].AsInt()));
    item.SetPicture(picture);
    return true;
}

std::filesystem::path TDesignSoundStore::GetSoundFile(std::int32_t mediaId) {
    const Variant row = MediaRow(media, mediaId);
    if (!row.HasValue()) return {};
    const VarArray& values = row.AsArray();
    const std::filesystem::path file = MakeTempSoundFileName(values[1].AsString());
    if (!ReplaceFile(file, values[0].AsString())) {
        throw EInOutError{Format("Не удается записать звук %d во временный файл"_cp, mediaId)};
    }
    return file;
}

}  // namespace velmora
