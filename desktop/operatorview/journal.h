// The station's journal lines, through the log of the runtime, with the levels the station uses. The scheme model
// names levels of its own, so the station's code reaches the log through this header alone.
#pragma once

#include <string_view>

#include "core/text/printf.h"

namespace velmora {

enum JournalLevel : int {
    kJournalStart = 1,
    kJournalFatal = 3,
    kJournalError = 4,
    kJournalWarning = 5,
    kJournalRuntime = 6,
    kJournalInfo = 7,
    kJournalDebug = 10,
    kJournalTrace = 12,
};

bool JournalEnabled(int level);
void JournalList(int level, std::string_view format, std::span<const PrintfArgument> arguments);

// For a line before the task frame has opened the journal: into that administrator's journal, when it runs.
void JournalToAdministrator(int admId, int level, std::string_view text);

template <class... Args>
void Journal(int level, PrintfFormat<Args...> format, const Args&... args) {
    if (JournalEnabled(level)) JournalList(level, format.Text(), PrintfArguments(args...));
}

}  // namespace velmora
