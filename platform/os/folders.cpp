#include "platform/os/folders.h"

#include <cstdlib>

#include "platform/os/files.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char kProductFolder[] = "velmora";

std::optional<fs::path> FolderFromVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::error_code error;
    const fs::path folder = fs::absolute(value, error).lexically_normal();
    return folder.has_filename() ? folder : folder.parent_path();
}

fs::path XdgFolder(const char* variable, const char* belowUserHome) {
    return FolderFromVariable(variable).value_or(FolderFromVariable("HOME").value_or("/") / belowUserHome);
}

fs::path XdgConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

fs::path InHomeOr(const char* belowHome, const fs::path& usual) {
    const std::optional<fs::path> home = HomeFolder();
    return home ? *home / belowHome : usual;
}

}  // namespace

std::optional<fs::path> HomeFolder() {
    return FolderFromVariable(kHomeVariable);
}

fs::path RunningProgram() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error);
}

fs::path InstallationFolder() {
    return RunningProgram().parent_path().parent_path();
}

fs::path ProgramsFolder() {
    return InstallationFolder() / "bin";
}

fs::path EtcFolder() {
    const std::optional<fs::path> home = HomeFolder();
    std::error_code error;
    if (home && fs::is_directory(*home / "etc", error)) return *home / "etc";
    return InstallationFolder() / "etc";
}

fs::path UserSettingsFolder() {
    return InHomeOr("user/config", XdgConfigFolder() / kProductFolder);
}

fs::path UserDataFolder() {
    return InHomeOr("user", XdgFolder("XDG_DATA_HOME", ".local/share") / kProductFolder);
}

fs::path MachineSettingsFolder() {
    return InHomeOr("machine/config", "/etc/velmora");
}

fs::path MachineDataFolder() {
    return InHomeOr("machine", "/var/lib/velmora");
}

fs::path ProjectsFolder() {
    return InHomeOr("projects", MachineDataFolder() / "projects");
}

fs::path RunFolder() {
    return InHomeOr("run", "/run/velmora");
}

fs::path AutostartFolder() {
    return InHomeOr("user/autostart", XdgConfigFolder() / "autostart");
}

fs::path TemporaryFolder() {
    if (const std::optional<fs::path> home = HomeFolder()) {
        EnsureFolder(*home / "tmp");
        return *home / "tmp";
    }
    return FolderFromVariable("TEMP").value_or(FolderFromVariable("TMPDIR").value_or("/tmp"));
}

}  // namespace velmora
