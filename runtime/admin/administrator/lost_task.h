// What the administrator does to the points of a task that it has found dead or hung: from then until the task, or one
// started in its place, keeps them again, no server of values shows them as good. The task guard calls these, and
// nothing else does.
#pragma once

#include "core/shm/segment.h"
#include "runtime/admin/administrator/managed_task.h"

namespace velmora {

enum class TaskLoss {
    Down,  // dead, or hung
    Late,  // alive, but has not ended its turn for a while
};

// Once, when the task is found lost, while its record still names the process that kept its points.
void MarkPointsOfLostTask(const TablePointers& work, const ManagedTask& task, TaskLoss loss = TaskLoss::Down);

// Once, at its first good turn after it was found so (for a task that gets no turns, its first READY).
void LostTaskIsBack(const TablePointers& work, const ManagedTask& task);

}  // namespace velmora
