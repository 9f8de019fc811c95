#include "platform/os/system_log.h"

#include <syslog.h>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

int Priority(SystemLogSeverity severity) {
    switch (severity) {
        case SystemLogSeverity::Information: return LOG_INFO;
        case SystemLogSeverity::Warning: return LOG_WARNING;
        case SystemLogSeverity::Error: return LOG_ERR;
    }
    return LOG_ERR;
}

}  // namespace

void WriteSystemLog(std::string_view source, SystemLogSeverity severity, int eventNumber, std::string_view text) {
    ::syslog(LOG_USER | Priority(severity), "%s: event %d: %s", ToUtf8(source).c_str(), eventNumber,
             ToUtf8(text).c_str());
}

}  // namespace velmora
