// The ".iec" file beside the program, which gives library units their short texts and descriptions by locale.
// A file that is missing or has no "Locales" section gives empty texts.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/ini_file.h"

namespace velmora {

struct TLibUnitTexts {
    std::string caption;
    std::string description;
};

// "$0419" for 1049.
std::string LocaleIdToSection(int localeId);

class TIecLocaleFile {
public:
    explicit TIecLocaleFile(const std::filesystem::path& fileName);

    // The file's default locale, or else the system's.
    int GetIecLocaleId() const;
    std::string GetIecLocaleName() const;
    TLibUnitTexts GetIecUnitTexts(int unitId) const;

private:
    TMemIniFile file_;
};

}  // namespace velmora
