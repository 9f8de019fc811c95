#include "runtime/admin/administrator/lost_task.h"

#include "core/log/log.h"
#include "core/points/point_io.h"

namespace velmora {

// A task that stops gives its points the configuration error itself; one whose process has died or hangs cannot, and
// its points would go on showing their last values as good.
void MarkPointsOfLostTask(const TablePointers& work, const ManagedTask& task) {
    const int released = ShmReleaseKeptPoints(work.points, work.pointRuntime, task.runtime.processId);
    if (released == 0) return;
    LogPrintf(kLogWarning, "CYCLE %d: Task \"%s\" (ID %d) has ended unexpectedly, %d points it kept are marked CFG\n",
              work.header->cycleNo, task.Name(), task.Id(), released);
}

// Its points come back with their next good reading.
void LostTaskIsBack(const TablePointers&, const ManagedTask&) {}

}  // namespace velmora
