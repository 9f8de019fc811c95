// The project's pictures and sounds as the designers use them, read from the module's media table on first use. At
// design time a sound that cannot be played stays silent: playback never throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/media/sound_store.h"

namespace velmora {

class TClientDataSet2;

class TDesignImageStore : public TImageStore {
    VELMORA_CLASS(TDesignImageStore, TImageStore)

    TClientDataSet2* media = nullptr;    // CFG_MEDIA of the module that owns the store
    std::function<void()> refreshMedia;  // brings it up to date, when it is not

    bool LoadImage(std::int32_t mediaId, TImageStoreItem& item) override;
};

// Each sound is written to a temporary file once; Clear and Forget delete those files.
class TDesignSoundStore : public TSoundStore {
    VELMORA_CLASS(TDesignSoundStore, TSoundStore)

    TClientDataSet2* media = nullptr;
    std::function<void()> refreshMedia;

    std::filesystem::path GetSoundFile(std::int32_t mediaId) override;
    void PlayFiles(const std::filesystem::path& fileA, const std::filesystem::path& fileB, int priority = 0) override;
    void PlaySounds(std::int32_t mediaA, std::int32_t mediaB, int priority = 0) override;
    void StopSound() override;
};

// A new file "vel<random>.<extension>" in the temporary folder, made by this call alone and readable only by its
// owner, holding the bytes. The extension comes from the database: only its Latin letters and digits are kept.
std::filesystem::path WriteTempSoundFile(std::string_view extension, std::string_view bytes);

}  // namespace velmora
