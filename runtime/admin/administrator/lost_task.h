// What the administrator does to the points of a task that it has found dead or hung: from then until the task, or one
// started in its place, keeps them again, no server of values shows them as good. The task guard calls these, and
// nothing else does.
#pragma once

#include <span>
#include <vector>

#include "core/points/point_io.h"
#include "core/shm/segment.h"
#include "runtime/admin/administrator/managed_task.h"

namespace velmora {

enum class TaskLoss {
    Down,  // dead, or hung
    Late,  // alive, but has not ended its turn for a while
};

// Once, when the task is found lost, while its record still names the process that kept its points; what it marks
// goes into `marked`, when given.
void MarkPointsOfLostTask(const TablePointers& work, const ManagedTask& task, TaskLoss loss = TaskLoss::Down,
                          std::vector<ReleasedPoint>* marked = nullptr);

// Once, at its first good turn after it was found so (for a task that gets no turns, its first READY).
void LostTaskIsBack(const TablePointers& work, const ManagedTask& task);

// When a task found late has ended that turn: its process takes back what was marked and nothing has renewed since.
void LateTaskIsBack(const TablePointers& work, int processId, std::span<const ReleasedPoint> marked);

}  // namespace velmora
