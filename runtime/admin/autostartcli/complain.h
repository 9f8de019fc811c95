// How autostartcli reports: one line under the program's name, at the level that is always shown.
// The result is always false, for `return Complain(...)`.
#pragma once

#include "core/log/log.h"

namespace velmora {

template <class... Args>
bool Complain(PrintfFormat<Args...> format, const Args&... args) {
    LogPrintf(kLogStart, "autostartcli: %s\n", StrPrintf<Args...>(format, args...));
    return false;
}

}  // namespace velmora
