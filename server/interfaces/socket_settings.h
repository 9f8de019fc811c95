// The section of projecthub.ini that the service and every client read to meet each other.
#pragma once

#include <cstdint>
#include <filesystem>

namespace velmora {

inline constexpr std::uint16_t kDefaultSocketServerPort = 8717;

struct SocketServerSettings {
    int port = kDefaultSocketServerPort;  // as written, so perhaps no port at all
    bool remoteAccess = true;             // listen on every address, and announce the server
    bool localAccess = false;             // this computer's clients use the local socket in place of TCP
};

std::filesystem::path ProjectHubIniPath();

// Reads the file anew at every call; without one, all is default.
SocketServerSettings ReadSocketServerSettings();

}  // namespace velmora
