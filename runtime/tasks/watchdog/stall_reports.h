// Where the watchdog tells of a stalled work cycle: the journal, "extreme.log" and the machine's own log.
// The tables are read without locks, and a report that cannot be written is passed over.
#pragma once

#include "core/shm/segment.h"
#include "runtime/tasks/frame/task_profile.h"

namespace velmora {

void ReportStall(const TaskProfile& watchdog, const TablePointers& tables);
void ReportRecovery(const TaskProfile& watchdog, const TablePointers& tables);

}  // namespace velmora
