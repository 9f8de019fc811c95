// What a program needs while it starts: the guard that lets it run only once for a runtime, and a collector of the
// usage and error messages that it shows when it cannot start. Both are process-wide.
#pragma once

#include <functional>
#include <string_view>

#include "core/ipc/ipc.h"

namespace velmora {

// 1 this process is the only instance, 0 another one runs, -1 on failure. Administrator 0 means the whole machine.
// `activation` receives an event that is set whenever a second instance is turned away.
// The guard belongs to the calling thread, which must live until it calls AppDoneInstance.
VELMORA_API int AppInitInstance(int admId, std::string_view name, IpcEventRecord* activation = nullptr);
VELMORA_API int AppDoneInstance();

// A log text callback. Keeps the latest run of USAGE, FATAL or ERROR texts, 2048 characters in the process's life.
VELMORA_API int AppLogProc(int level, std::string_view text);

// Shows what was collected and returns the box's result; 1 when there was nothing to show.
VELMORA_API int AppLogMsg(std::string_view title, std::string_view alternativeTitle = {});

enum class AppMessageKind { Information, Error };

// A program with windows installs its message box; without one AppLogMsg writes to standard error. Texts are CP1251.
using AppMessageBox = std::function<int(std::string_view title, std::string_view text, AppMessageKind kind)>;
VELMORA_API void AppSetMessageBox(AppMessageBox box);

}  // namespace velmora
