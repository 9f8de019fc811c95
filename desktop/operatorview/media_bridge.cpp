#include "desktop/operatorview/media_bridge.h"

#include "desktop/operatorview/media/image_store.h"
#include "desktop/operatorview/media/sound_store.h"
#include "desktop/operatorview/station.h"

namespace velmora {
namespace {

TMsImageStore* Images() {
    return dynamic_cast<TMsImageStore*>(Station().imageStore);
}

TMsSoundStore* Sounds() {
    return dynamic_cast<TMsSoundStore*>(Station().soundStore);
}

}  // namespace

Owned<TImageStore> MakeImageStore() {
    return Owned<TImageStore>{NewOwned<TMsImageStore>()};
}

Owned<TSoundStore> MakeSoundStore() {
    return Owned<TSoundStore>{NewOwned<TMsSoundStore>()};
}

void MediaConfigurationLoaded(const TablePointers& tables, bool muted) {
    TMsImageStore* const images = Images();
    TMsSoundStore* const sounds = Sounds();
    if (images == nullptr || sounds == nullptr) return;
    images->ConfigurationLoaded(&tables);
    sounds->ConfigurationLoaded(&tables);
    sounds->SetMuted(muted);
}

void MediaChanged() {
    if (TMsImageStore* const images = Images()) images->InvalidateChangedImages();
    if (TMsSoundStore* const sounds = Sounds()) sounds->MediaChanged();
}

void BeginSoundCycle() {
    if (TMsSoundStore* const sounds = Sounds()) sounds->BeginCycle();
}

void PlayBestSound() {
    if (TMsSoundStore* const sounds = Sounds()) sounds->PlayBestRequest();
}

}  // namespace velmora
