#include "desktop/iec/model/editing/editor_defaults.h"

#include <vector>

#include "desktop/iec/model/catalogue/unit_declaration.h"
#include "platform/base/format.h"
#include "platform/base/ini_file.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kLightening = 180;
constexpr std::string_view kForeground = "Foreground";
constexpr std::string_view kBackground = "Background";
constexpr std::string_view kFrame = "Frame";

struct ColorSetting {
    std::string_view item;
    std::string_view aspect;
    TColor& color;
};

std::vector<ColorSetting> SettingsOf(TStColors& colors) {
    return {
        {"Plain Text", kForeground, colors.plainText},
        {"Comment", kForeground, colors.comment},
        {"Keyword", kForeground, colors.keyword},
        {"Embedded Unit", kForeground, colors.embeddedUnit},
        {"Embedded Const", kForeground, colors.embeddedConst},
        {"Symbol", kForeground, colors.symbol},
        {"String", kForeground, colors.string},
        {"Bool", kForeground, colors.boolean},
        {"Int", kForeground, colors.integer},
        {"UInt", kForeground, colors.unsignedInteger},
        {"Real", kForeground, colors.real},
        {"Time", kForeground, colors.time},
        {"Breakpoint", kBackground, colors.breakpointBackground},
        {"Breakpoint", kForeground, colors.breakpointText},
        {"Breakpoint (Disabled)", kBackground, colors.disabledBreakpointBackground},
        {"Execution Point", kBackground, colors.executionPointBackground},
        {"Execution Point", kForeground, colors.executionPointText},
        {"Selected Text", kBackground, colors.selectionBackground},
        {"Selected Text", kForeground, colors.selectionText},
    };
}

std::vector<ColorSetting> SettingsOf(TFbdColors& colors) {
    return {
        {"Standard Unit", kBackground, colors.standardUnit},
        {"Standard Unit", kFrame, colors.standardFrame},
        {"Velmora Unit", kBackground, colors.hostUnit},
        {"Velmora Unit", kFrame, colors.hostFrame},
        {"User Unit", kBackground, colors.userUnit},
        {"User Unit", kFrame, colors.userFrame},
        {"External Unit", kBackground, colors.externalUnit},
        {"External Unit", kFrame, colors.externalFrame},
        {"Variable", "Unknown", colors.unknownVar},
        {"Variable", "Embedded", colors.embeddedVar},
        {"Variable", "Library", colors.libraryVar},
        {"Variable", "Global", colors.globalVar},
        {"Variable", "Local", colors.localVar},
        {"Variable", "In", colors.inVar},
        {"Variable", "Out", colors.outVar},
    };
}

std::vector<ColorSetting> SettingsOf(IecLangType language) {
    if (language == IecLangType::St) return SettingsOf(StColors());
    if (language == IecLangType::Fbd) return SettingsOf(FbdColors());
    return {};
}

constexpr std::string_view kEditorSection = "IecEditor";
constexpr std::string_view kNewNameIndexKey = "NewNameIndex";

struct NameSetting {
    std::string_view key;
    std::string TNameSettings::*text;
};

constexpr NameSetting kNameSettings[] = {
    {"NewNameSeparator", &TNameSettings::NewNameSeparator}, {"FirstCharGlobal", &TNameSettings::FirstCharGlobal},
    {"FirstCharLocal", &TNameSettings::FirstCharLocal},     {"FirstCharIn", &TNameSettings::FirstCharIn},
    {"FirstCharOut", &TNameSettings::FirstCharOut},         {"FirstCharVar", &TNameSettings::FirstCharVar},
    {"FirstCharConst", &TNameSettings::FirstCharConst},     {"FirstCharType", &TNameSettings::FirstCharType},
    {"FirstCharEnum", &TNameSettings::FirstCharEnum},       {"FirstCharUnit", &TNameSettings::FirstCharUnit},
};

std::string WithAllFiles(std::string_view filter) {
    return Format("%s|Все файлы (*.*)|*.*"_cp, filter);
}

}  // namespace

TColor TFbdColors::Pale(TColor color) {
    return AdjustColorBrightness(color, kLightening);
}

TStColors& StColors() {
    static TStColors colors;
    return colors;
}

TFbdColors& FbdColors() {
    static TFbdColors colors;
    return colors;
}

void LoadSyntaxColors(IecLangType language, const TCustomIniFile& settings) {
    for (const ColorSetting& setting : SettingsOf(language)) {
        const std::string section = GetSyntaxColorsKey(language).append(setting.item);
        setting.color = TColor{settings.ReadInteger(section, setting.aspect, static_cast<std::int32_t>(setting.color))};
    }
}

void SaveSyntaxColors(IecLangType language, TCustomIniFile& settings) {
    for (const ColorSetting& setting : SettingsOf(language)) {
        const std::string section = GetSyntaxColorsKey(language).append(setting.item);
        settings.WriteInteger(section, setting.aspect, static_cast<std::int32_t>(setting.color));
    }
}

std::string GetSyntaxColorsKey(IecLangType language) {
    return Format("FontsAndColors\\%s\\", LangTypeToStr(language));
}

void SetUnitFaceFont(TFont& font) {
    font.SetData(UnitFaceFont());
}

void TNameSettings::Load(const TCustomIniFile& settings) {
    NewNameIndex = settings.ReadInteger(kEditorSection, kNewNameIndexKey, NewNameIndex);
    for (const auto& [key, text] : kNameSettings) this->*text = settings.ReadString(kEditorSection, key, this->*text);
}

void TNameSettings::Save(TCustomIniFile& settings) const {
    settings.WriteInteger(kEditorSection, kNewNameIndexKey, NewNameIndex);
    for (const auto& [key, text] : kNameSettings) settings.WriteString(kEditorSection, key, this->*text);
}

TNameSettings& NameSettings() {
    static TNameSettings settings;
    return settings;
}

std::string GetProgramFileFilter() {
    return WithAllFiles("Файлы прикладных программ (*.ipf)|*.ipf"_cp);
}

std::string GetBlockFileFilter() {
    return WithAllFiles("Файлы функциональных блоков (*.ibf)|*.ibf"_cp);
}

std::string GetFunctionFileFilter() {
    return WithAllFiles("Файлы функций (*.iff)|*.iff"_cp);
}

std::string GetConstFileFilter() {
    return WithAllFiles("Файлы констант (*.icf)|*.icf"_cp);
}

std::string GetTypeFileFilter() {
    return WithAllFiles("Файлы типов данных (*.itf)|*.itf"_cp);
}

std::string GetVarFileFilter() {
    return WithAllFiles("Файлы переменных (*.ivf)|*.ivf"_cp);
}

std::string CodeAddrToStr(int address) {
    return Format("%.5d", address);
}

}  // namespace velmora
