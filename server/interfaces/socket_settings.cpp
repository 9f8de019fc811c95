#include "server/interfaces/socket_settings.h"

#include "core/install/folders.h"
#include "platform/base/ini_file.h"

namespace velmora {

std::filesystem::path ProjectHubIniPath() {
    return VelGetSpecialDir(SpecialDir::CommonEtc) / "projecthub.ini";
}

SocketServerSettings ReadSocketServerSettings() {
    constexpr char kSection[] = "SocketServer";
    constexpr SocketServerSettings kDefaults;
    const TIniFile ini{ProjectHubIniPath()};
    return {.port = ini.ReadInteger(kSection, "Port", kDefaults.port),
            .remoteAccess = ini.ReadBool(kSection, "RemoteAccess", kDefaults.remoteAccess),
            .localAccess = ini.ReadBool(kSection, "LocalAccess", kDefaults.localAccess)};
}

}  // namespace velmora
