// The station's picture and sound stores as the rest of the station uses them: made once, told of each
// configuration, and around every cycle's refresh the sounds that the schemes asked for.
#pragma once

#include "core/shm/segment.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/media/sound_store.h"

namespace velmora {

Owned<TImageStore> MakeImageStore();
Owned<TSoundStore> MakeSoundStore();
// The stores' indexes, at the start of every load, before any scheme can be built; the media news after the schemes.
void MediaConfigurationLoaded(const TablePointers& tables, bool muted);
void MediaChanged();
void BeginSoundCycle();
void PlayBestSound();

}  // namespace velmora
