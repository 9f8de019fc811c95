#include "core/install/folders.h"

#include <optional>

#include "platform/os/cp1251.h"
#include "platform/os/folders.h"
#include "platform/os/settings_store.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMinSettingLength = 3;
constexpr std::size_t kMaxSettingLength = 259;
constexpr std::string_view kDroppedAtEnd{"/\\ \0", 4};

std::optional<fs::path> FolderSetting(SettingsRoot root, std::string_view name) {
    std::string text = SettingsKey{root, kProductSettingsKey}.ReadText(name).value_or("");
    if (text.size() < kMinSettingLength || text.size() > kMaxSettingLength) return std::nullopt;
    text.resize(text.find_last_not_of(kDroppedAtEnd) + 1);
    if (text.empty()) return std::nullopt;
    return ToUtf8(text);
}

fs::path SettingOr(std::string_view name, const fs::path& fallback) {
    if (const std::optional<fs::path> own = FolderSetting(SettingsRoot::User, name)) return *own;
    return FolderSetting(SettingsRoot::Machine, name).value_or(fallback);
}

fs::path InstallationEtc() {
    const std::optional<fs::path> home = HomeFolder();
    std::error_code ignored;
    const bool homeHasOne = home && fs::is_directory(*home / "etc", ignored);
    return (homeHasOne ? *home : VelGetSpecialDir(SpecialDir::Install)) / "etc";
}

}  // namespace

fs::path VelGetSpecialDir(SpecialDir kind) {
    using enum SpecialDir;
    switch (kind) {
        case Install: return SettingOr("InstallDir", InstallationFolder());
        case Bin: return VelGetSpecialDir(Install) / "bin";
        case Etc: return InstallationEtc();
        case Common: return SettingOr("ProgramData", MachineDataFolder());
        case CommonEtc: return VelGetSpecialDir(Common) / "etc";
        case CommonData: return VelGetSpecialDir(Common) / "data";
        case LocalSettings: return SettingOr("LocalSettings", UserDataFolder());
        case LocalSettingsEtc: return VelGetSpecialDir(LocalSettings) / "etc";
        case LocalSettingsData:
        case LocalData: return VelGetSpecialDir(LocalSettings) / "data";
        case Temp: return TemporaryFolder();
        case Projects: return FolderSetting(SettingsRoot::Machine, "ProjectsDir").value_or(ProjectsFolder());
    }
    return {};
}

}  // namespace velmora
