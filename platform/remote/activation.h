// Class files, and starting the program of a class on demand. A class file (etc/classes/*.class, of the home or of the
// installation) names the class and its program, which listens on one local socket for each home.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/io/socket.h"

namespace velmora {

// The one argument of a program that was started for a client; it should end when its last object is released.
inline constexpr char kOnDemandSwitch[] = "-OnDemand";

struct ClassFile {
    std::string classId;
    std::string progId;
    std::filesystem::path program;
    bool allowsSockets = false;  // clients that came through TCP may create the class

    std::filesystem::path SocketPath() const;
};

// By class ID (in braces) or program ID, in any letter case.
std::optional<ClassFile> FindClassFile(std::string_view className);
// The same, but throws ESocketConnectionError when there is none.
ClassFile RequireClassFile(std::string_view className);

// Connects to the server of the class, starting it first when nobody listens. Throws ESocketConnectionError.
StreamSocket Activate(std::string_view className, WaitLimit limit);
// Connects only to a server of the class that listens already; throws ESocketConnectionError (ECONNREFUSED) when
// none does.
StreamSocket ConnectToRunning(std::string_view className, WaitLimit limit);

}  // namespace velmora
