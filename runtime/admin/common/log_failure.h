// Logs a failed call. The format ends in the fields of "Error code %d. %s", which are filled from the last error.
// The result is always false, for `return LogFailure(...)`.
#pragma once

#include "core/errors/errors.h"
#include "core/log/log.h"

namespace velmora {

template <class... Args>
bool LogFailure(int level, PrintfFormat<Args..., int, std::string> format, const Args&... args) {
    const int code = _wingeterrno();
    LogPrintf<Args..., int, std::string>(level, format, args..., code, _winstrerr(code));
    return false;
}

}  // namespace velmora
