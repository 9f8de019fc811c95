// How a host directs the library's log. A process has one log context, which the library shares with its host.
#pragma once

#include "core/log/log.h"
#include "platform/os/export.h"

namespace velmora {

VELMORA_API LogContext* VmSetLogContext(LogContext* context);

// Makes the procedure the primary log device.
VELMORA_API int VmSetLogProc(const LogTextCallback& procedure);

VELMORA_API int VmGetLogLevel();
VELMORA_API int VmSetLogLevel(int level);

}  // namespace velmora
