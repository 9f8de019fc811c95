#include "server/projecthub/setup/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "core/install/folders.h"
#include "core/records/conf_frame.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "server/interfaces/socket_settings.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char kOptions[] = "Options";
constexpr char kDatabase[] = "Database";
constexpr char kLogins[] = "Logins";

std::optional<fs::path> ConfiguredFolder(const TMemIniFile& ini, std::string_view key) {
    const fs::path folder = ToUtf8(ini.ReadString(kOptions, key));
    return !folder.empty() && EnsureFolder(folder) ? std::optional{fs::absolute(folder)} : std::nullopt;
}

// The parent may be open to everybody, so a folder or link that somebody else has put there is refused.
bool EnsureOwnFolder(const fs::path& folder) {
    constexpr mode_t kOwnerAndGroup = S_ISGID | S_IRWXU | S_IRWXG;
    struct stat status {};
    return EnsureFolder(folder) && lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && chmod(folder.c_str(), kOwnerAndGroup) == 0;
}

fs::path ChooseTempFolder(const TMemIniFile& ini, const fs::path& lastResort) {
    if (const auto configured = ConfiguredFolder(ini, "TempDir")) return *configured;
    const fs::path own = VelGetSpecialDir(SpecialDir::Temp) / kProgramName;
    return EnsureOwnFolder(own) ? own : lastResort;
}

// Canonical, so that a link inside one leads nowhere else.
std::vector<fs::path> DatabaseFolders(const TMemIniFile& ini, const fs::path& projectsFolder) {
    std::error_code error;
    std::vector<fs::path> folders{weakly_canonical(projectsFolder, error)};
    const std::string listed = ini.ReadString(kOptions, "DatabaseDirs");
    for (std::size_t at = 0; at <= listed.size();) {
        const std::size_t end = std::min(listed.find(';', at), listed.size());
        const fs::path folder = ToUtf8(std::string{Trim(std::string_view{listed}.substr(at, end - at))});
        if (folder.is_absolute()) folders.push_back(weakly_canonical(folder, error));
        at = end + 1;
    }
    return folders;
}

}  // namespace

fs::path HubSettings::TempFile(std::string_view fileName) const {
    return tempFolder / ToUtf8(NamePart(fileName));
}

HubSettings ReadHubSettings() {
    const TMemIniFile ini = LoadHubIni();
    HubSettings settings;
    settings.debugMode = ini.ReadBool(kOptions, "DebugMode", settings.debugMode);
    settings.logFolder = VelGetSpecialDir(SpecialDir::CommonData) / kProgramName;
    settings.tempFolder = ChooseTempFolder(ini, settings.logFolder);
    settings.projectsFolder = ConfiguredFolder(ini, "ProjectsDir").value_or(VelGetSpecialDir(SpecialDir::Projects));
    settings.databaseFolders = DatabaseFolders(ini, settings.projectsFolder);
    settings.databaseListFile = VelGetSpecialDir(SpecialDir::CommonEtc) / "projecthub.cfg";
    settings.pool = ReadPoolSettings(kDatabase, settings.pool);
    settings.newNameIndex = std::max(0, ini.ReadInteger(kDatabase, "NewNameIndex", settings.newNameIndex));
    settings.newNameSeparator = ini.ReadString(kDatabase, "NewNameSeparator", settings.newNameSeparator);
    LoginLimits& logins = settings.logins;
    logins.lockFailures = std::max(0, ini.ReadInteger(kLogins, "LockFailures", logins.lockFailures));
    logins.lockTime = std::chrono::minutes{
        std::max(1, ini.ReadInteger(kLogins, "LockMinutes", static_cast<int>(logins.lockTime.count())))};
    constexpr int kMegabyte = 20;
    const int limit =
        ini.ReadInteger(kOptions, "ClientFilesLimit", static_cast<int>(settings.clientFilesLimit >> kMegabyte));
    settings.clientFilesLimit = std::int64_t{std::max(0, limit)} << kMegabyte;
    return settings;
}

TMemIniFile LoadHubIni() {
    return TMemIniFile{ReadWholeFile(ProjectHubIniPath()).value_or("")};
}

PoolSettings ReadPoolSettings(std::string_view section, const PoolSettings& defaults) {
    const TMemIniFile ini = LoadHubIni();
    return {.maxConnections = ini.ReadInteger(section, "MaxConnections", defaults.maxConnections),
            .connectTimeout = ini.ReadInteger(section, "ConnectTimeout", defaults.connectTimeout),
            .idleTimeout = ini.ReadInteger(section, "IdleTimeout", defaults.idleTimeout)};
}

std::string ReadConfServerPort() {
    return LoadHubIni().ReadString("ConfServer", "Port", std::to_string(kConfServerPort));
}

std::string_view NamePart(std::string_view fileName) {
    return fileName.substr(fileName.find_last_of("\\/:") + 1);
}

std::string PathText(const fs::path& path) {
    return FromUtf8(path.native());
}

}  // namespace velmora
