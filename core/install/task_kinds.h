// The table of task kinds: a task's TASK_ID is its kind, which gives its program and its default command line.
// Commands hold macros such as $(BIN_DIR) and $(ADM_ID), which the starter expands. Any thread may call these.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/export.h"

namespace velmora {

inline constexpr int kTaskKindCount = 90;
inline constexpr int kTaskKindQueueManager = 2;
inline constexpr int kTaskKindAdministrator = 8;
inline constexpr int kTaskKindConfigLoader = 9;
inline constexpr int kTaskKindDebugJournal = 36;

// Both are empty for a kind that is not in use.
VELMORA_API std::string_view VelGetTaskName(int kind);
VELMORA_API std::string VelGetTaskCmd(int kind);
// Replaces a kind's command (279 characters at most) for the rest of the process; kEINVAL outside 1..89.
VELMORA_API int VelSetTaskCmd(int kind, std::string_view command);

// The kind of the system task in a slot of a runtime's root task table; 0 for none.
VELMORA_API int VelGetRootTask(int slot);

}  // namespace velmora
