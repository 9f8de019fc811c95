#include "desktop/workbench/server/design_stores.h"

#include <fcntl.h>

#include "core/install/folders.h"
#include "desktop/common/client/client_data_set2.h"
#include "platform/base/format.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"
#include "platform/os/descriptor.h"
#include "platform/os/files.h"
#include "platform/os/random.h"

namespace velmora {
namespace {

constexpr int kMaxNameTries = 65536;
constexpr std::uint32_t kNameNumbers = 65535;
constexpr mode_t kOwnerOnly = 0600;

// FILE_DATA, FILE_EXT, TRANS_COLOR and IDNO of a media record; null when there is none.
Variant MediaRow(TClientDataSet2* media, const std::function<void()>& refresh, std::int32_t mediaId) {
    if (!media || mediaId <= 0) return Variant::Null();
    if (refresh) refresh();
    if (!media->Active()) return Variant::Null();
    return media->Lookup("MEDIA_ID", mediaId, "FILE_DATA;FILE_EXT;TRANS_COLOR;IDNO");
}

bool IsLatinLetterOrDigit(char letter) {
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9');
}

}  // namespace

VELMORA_DESCRIBE(TDesignImageStore) {}
VELMORA_DESCRIBE(TDesignSoundStore) {}

bool TDesignImageStore::LoadImage(std::int32_t mediaId, TImageStoreItem& item) {
    try {
        const WaitCursor busy;
        const Variant row = MediaRow(media, refreshMedia, mediaId);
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
    } catch (const std::exception&) {
        return false;
    }
}

std::filesystem::path WriteTempSoundFile(std::string_view extension, std::string_view bytes) {
    std::string kept;
    for (const char letter : extension) {
        if (IsLatinLetterOrDigit(letter)) kept.push_back(letter);
    }
    const std::filesystem::path folder = VelGetSpecialDir(SpecialDir::Temp);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        std::filesystem::path name = folder / Format("vel%x.%s", RandomBelow(kNameNumbers), kept);
        const Descriptor file{::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly)};
        if (!file) {
            if (errno == EEXIST) continue;
            break;
        }
        if (!WriteToFile(file.Fd(), bytes)) {
            std::filesystem::remove(name, error);
            break;
        }
        return name;
    }
    throw EInOutError{"Не удается записать звук во временный файл"_cp};
}

std::filesystem::path TDesignSoundStore::GetSoundFile(std::int32_t mediaId) {
    const WaitCursor busy;
    const Variant row = MediaRow(media, refreshMedia, mediaId);
    if (!row.HasValue()) return {};
    const VarArray& values = row.AsArray();
    return WriteTempSoundFile(values[1].AsString(), values[0].AsString());
}

void TDesignSoundStore::PlayFiles(const std::filesystem::path& fileA, const std::filesystem::path& fileB,
                                  int priority) {
    try {
        TSoundStore::PlayFiles(fileA, fileB, priority);
    } catch (const std::exception&) {
    }
}

void TDesignSoundStore::PlaySounds(std::int32_t mediaA, std::int32_t mediaB, int priority) {
    try {
        TSoundStore::PlaySounds(mediaA, mediaB, priority);
    } catch (const std::exception&) {
    }
}

void TDesignSoundStore::StopSound() {
    try {
        TSoundStore::StopSound();
    } catch (const std::exception&) {
    }
}

}  // namespace velmora
