// The tray mode of the service host (switch -a): the icon, the properties window and the stop question live in a
// module with windows, which the host loads only then, so that the service itself links no window toolkit.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/export.h"

namespace velmora {

inline constexpr std::string_view kTrayModeLibrary = "libprojecthubsvc_tray.so";

struct TrayClient {
    std::string address;
    int port = 0;
    std::chrono::system_clock::time_point connected;
};

struct TrayStatus {
    bool serverRunning = false;
    std::optional<int> restarts;  // none before the first connection
    bool remoteAccess = false;
    std::vector<TrayClient> clients;
};

struct TrayModeHost {
    std::function<TrayStatus()> status;  // from any thread
    std::function<void()> check;         // checks the service at once and returns when that is done
    int stopRequest = -1;                // readable once the program is asked to stop, as by SIGTERM
};

extern "C" {
// Runs the windows until the user has agreed to stop the service; 0 then, 1 when they could not start.
VELMORA_API int RunServiceTray(int argc, char** argv, const TrayModeHost* host);
}

}  // namespace velmora
