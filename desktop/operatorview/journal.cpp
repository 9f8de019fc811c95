#include "desktop/operatorview/journal.h"

#include "core/log/log.h"

namespace velmora {

bool JournalEnabled(int level) {
    return LogEnabled(level);
}

void JournalList(int level, std::string_view format, std::span<const PrintfArgument> arguments) {
    LogPrintList(level, format, arguments);
}

void JournalToAdministrator(int admId, int level, std::string_view text) {
    if (LogSetDevice(LogDeviceType::AdminJournal, admId) != 0) return;
    LogPrint(level, text);
    LogSetDevice(LogDeviceType::None);
}

}  // namespace velmora
