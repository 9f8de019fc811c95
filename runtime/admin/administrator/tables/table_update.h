// Copies the records that a load has changed from the conf segment into the work segment, with all that is derived
// from them. No task may be working meanwhile.
#pragma once

#include "core/shm/segment.h"
#include "runtime/admin/administrator/retention.h"

namespace velmora {

// Also takes over the apply GUID, the change numbers and the time zone, and notes which tables have changed.
void UpdateWorkTables(const TablePointers& work, const TablePointers& conf, const Retention& retention);

}  // namespace velmora
