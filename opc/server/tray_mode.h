// The server's icon in the notification area, when it was started by hand on a display: the icon, its menu, the
// properties dialog and the journal live in a module with windows, which the server loads only then, so that the
// server itself links no window toolkit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

inline constexpr std::string_view kOpcTrayLibrary = "libopcdaserver_tray.so";

struct OpcTrayHost {
    std::function<std::size_t()> connections;                 // the connected server objects, from any thread
    std::function<std::filesystem::path()> logFile;           // the server log's full name; empty before it is open
    std::function<void(const std::string& text)> logFailure;  // CP1251, for a failure that reached the event loop
    int stopRequest = -1;                                     // readable once the program is asked to stop
};

extern "C" {
// Runs the icon until the user stops the server from its menu or the stop request comes; 0 then, 1 when the windows
// could not start.
VELMORA_API int RunOpcServerTray(int argc, char** argv, const OpcTrayHost* host);
// Shows why the server cannot start (CP1251) in an error box under the server's title, until the user closes it; 1
// when no display answers.
VELMORA_API int ShowOpcServerFailure(int argc, char** argv, const char* text);
}

}  // namespace velmora
