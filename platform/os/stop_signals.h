// SIGTERM, SIGINT and SIGHUP all ask a program for an orderly stop. The request is process-wide and is never
// withdrawn. SIGPIPE is ignored from the moment the library is loaded.
#pragma once

#include "platform/os/export.h"

namespace velmora {

// Catches the three signals from the first call on. The descriptor becomes readable once a stop is requested.
VELMORA_API int WatchStopSignals();

VELMORA_API bool StopRequested();

// Does what the signals do, from inside the program.
VELMORA_API void RequestProgramStop();

}  // namespace velmora
