// How long the administrator's cycle may stand still on a healthy node. The administrator takes a task for hung after
// the hang time; a task that serves values to outside clients takes them for old once the cycle has stood still for
// longer than any healthy cycle can, which finds an administrator that is held as well as a task that is.
#pragma once

#include <string_view>

#include "core/shm/segment.h"
#include "platform/os/export.h"

namespace velmora {

// The node option that sets the hang limit, in ms.
constexpr std::string_view kHangTimeOption = "HangTime";

// Without the option: a few cycles, and never before the watchdog has had its say about a cycle that stands still.
VELMORA_API int DefaultHangTime(int cycleSize);

// The option of the node's record, at least one cycle, or the default.
VELMORA_API int NodeHangTime(const TablePointers& work);

// The longest a healthy cycle stands still, in ms: a turn within the hang time, or within a longer wait time of a task
// of the list, or a switch-in that waits up to the hang time for the tasks' READY, and a margin for what comes before
// and after either.
VELMORA_API int LongestCycleStandstill(const TablePointers& work);

}  // namespace velmora
