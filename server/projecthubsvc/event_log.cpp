#include "server/projecthubsvc/event_log.h"

#include "platform/os/system_log.h"

namespace velmora {
namespace {

SystemLogSeverity SeverityOf(ServiceEvent event) {
    switch (event) {
        case ServiceEvent::ControlError:
        case ServiceEvent::ServerFailed: return SystemLogSeverity::Error;
        case ServiceEvent::ServerRestarted: return SystemLogSeverity::Warning;
        default: return SystemLogSeverity::Information;
    }
}

}  // namespace

void WriteServiceEvent(ServiceEvent event, const std::string& text) {
    WriteSystemLog("Velmora Project Service 4.0", SeverityOf(event), static_cast<int>(event), text);
}

}  // namespace velmora
