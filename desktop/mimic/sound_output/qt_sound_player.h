// The desktop's sound player. A program that shows schemes installs it at start; without an audio device a sound
// simply ends at once, and a length that cannot be measured in a short while is unknown.
#pragma once

#include <memory>

#include "desktop/mimic/media/sound_store.h"

namespace velmora {

// Installs the player for the life of the returned object.
class QtSoundPlayerInstallation {
public:
    QtSoundPlayerInstallation();
    ~QtSoundPlayerInstallation();
    QtSoundPlayerInstallation(const QtSoundPlayerInstallation&) = delete;
    QtSoundPlayerInstallation& operator=(const QtSoundPlayerInstallation&) = delete;

private:
    std::unique_ptr<ISoundPlayer> player_;
    ISoundPlayer* previous_;
};

}  // namespace velmora
