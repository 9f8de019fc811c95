#include "runtime/admin/administrator/lost_task.h"

#include "core/install/task_kinds.h"
#include "core/log/log.h"
#include "core/points/point_io.h"

namespace velmora {

// A task that stops gives its points the configuration error itself; one whose process has died or hangs cannot, and
// its points would go on showing their last values as good.
namespace {

struct LossTexts {
    std::string_view kept;
    std::string_view relayed;
};

LossTexts TextsOf(TaskLoss loss) {
    if (loss == TaskLoss::Late) return {.kept = "is LATE", .relayed = "is LATE"};
    return {.kept = "has ended unexpectedly", .relayed = "is down"};
}

}  // namespace

void MarkPointsOfLostTask(const TablePointers& work, const ManagedTask& task, TaskLoss loss,
                          std::vector<ReleasedPoint>* marked) {
    const LossTexts texts = TextsOf(loss);
    const int cycleNo = work.header->cycleNo;
    const int released = ShmReleaseKeptPoints(work.points, work.pointRuntime, task.runtime.processId, marked);
    if (released > 0) {
        LogPrintf(kLogWarning, "CYCLE %d: Task \"%s\" (ID %d) %s, %d points it kept are marked CFG\n", cycleNo,
                  task.Name(), task.Id(), texts.kept, released);
    }
    if (task.Id() != kTaskKindQueueManager) return;
    // What comes through HISTORY reaches the point table only through the queue manager: it would stay as it was.
    const int relayed = ShmMarkRelayedPoints(work.points, work.pointRuntime);
    if (relayed > 0) {
        LogPrintf(kLogWarning, "CYCLE %d: Task \"%s\" (ID %d) %s, %d points it relays are marked CFG\n", cycleNo,
                  task.Name(), task.Id(), texts.relayed, relayed);
    }
}

// Its points come back with their next good reading: a conversion renews the status of an input or an output, a
// program's write that of what it computes, the next relay that of what comes through HISTORY.
void LostTaskIsBack(const TablePointers&, const ManagedTask&) {}

// A point that it writes only now and then would otherwise stay marked until its next write.
void LateTaskIsBack(const TablePointers& work, int processId, std::span<const ReleasedPoint> marked) {
    ShmRetakeReleasedPoints(work.pointRuntime, processId, marked);
}

}  // namespace velmora
