// The project's pictures and sounds as the designers use them, read from the module's media table on first use.
#pragma once

#include <cstdint>
#include <filesystem>

#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/media/sound_store.h"

namespace velmora {

class TClientDataSet2;

class TDesignImageStore : public TImageStore {
    VELMORA_CLASS(TDesignImageStore, TImageStore)

    TClientDataSet2* media = nullptr;  // CFG_MEDIA of the module that owns the store

    bool LoadImage(std::int32_t mediaId, TImageStoreItem& item) override;
};

// Each sound is written to a temporary file once; Clear and Forget delete those files.
class TDesignSoundStore : public TSoundStore {
    VELMORA_CLASS(TDesignSoundStore, TSoundStore)

    TClientDataSet2* media = nullptr;

    std::filesystem::path GetSoundFile(std::int32_t mediaId) override;
};

}  // namespace velmora
