#include "desktop/iec/model/catalogue/description_file.h"

#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"

namespace velmora {
namespace {

constexpr std::string_view kLocalesSection = "Locales";
constexpr std::string_view kDefaultKey = "Default";
constexpr std::string_view kEmptyLine = "\r\n\r\n";
constexpr int kRussianLocaleId = 1049;  // the language of the desktop programs

TMemIniFile LoadDescriptions(const std::filesystem::path& fileName) {
    try {
        TMemIniFile file = TIniFile{fileName}.Load();
        if (file.SectionExists(kLocalesSection)) return file;
    } catch (const EInOutError&) {
        // Descriptions are a help, not a need.
    }
    return TMemIniFile{};
}

}  // namespace

std::string LocaleIdToSection(int localeId) {
    return Format("$%.4X", localeId);
}

TIecLocaleFile::TIecLocaleFile(const std::filesystem::path& fileName) : file_{LoadDescriptions(fileName)} {}

int TIecLocaleFile::GetIecLocaleId() const {
    const int localeId = file_.ReadInteger(kLocalesSection, kDefaultKey, 0);
    return localeId != 0 ? localeId : kRussianLocaleId;
}

std::string TIecLocaleFile::GetIecLocaleName() const {
    return file_.ReadString(kLocalesSection, std::to_string(GetIecLocaleId()));
}

TLibUnitTexts TIecLocaleFile::GetIecUnitTexts(int unitId) const {
    TStringList lines;
    lines.SetCommaText(file_.FindRawValue(LocaleIdToSection(GetIecLocaleId()), std::to_string(unitId)).value_or(""));
    const std::string text = lines.Text();
    const std::size_t gap = text.find(kEmptyLine);
    if (gap == std::string::npos) return {.description = text};
    return {text.substr(0, gap), text.substr(gap + kEmptyLine.size())};
}

}  // namespace velmora
