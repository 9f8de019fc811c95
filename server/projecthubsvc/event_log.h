// What the service tells the machine's administrator, by event number.
#pragma once

#include <functional>
#include <string>

namespace velmora {

enum class ServiceEvent {
    ControlError = 1,
    Started = 101,
    Stopped = 102,
    RemoteAccess = 103,
    ServerFailed = 110,
    ServerRestarted = 111,
};

using ServiceEventLog = std::function<void(ServiceEvent event, const std::string& text)>;

// The ServiceEventLog of the real service.
void WriteServiceEvent(ServiceEvent event, const std::string& text);

}  // namespace velmora
