// Where the installation, its data and the user's settings live.
// A value in the settings store overrides a folder; VELMORA_HOME moves all that is writable.
#pragma once

#include <filesystem>

#include "platform/os/export.h"

namespace velmora {

enum class SpecialDir : int {
    Install = 1,
    Bin = 2,
    Etc = 3,
    Common = 4,
    CommonEtc = 5,
    CommonData = 6,
    LocalSettings = 7,
    LocalSettingsEtc = 8,
    LocalSettingsData = 9,
    Temp = 10,
    Projects = 11,
    LocalData = 12,
};

// Without a trailing '/'; the folder may not exist yet. Empty for an unknown kind.
VELMORA_API std::filesystem::path VelGetSpecialDir(SpecialDir kind);

}  // namespace velmora
