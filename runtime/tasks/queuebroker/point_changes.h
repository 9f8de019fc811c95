// Finds the points that differ from what was last queued, stamps them with the cycle time and publishes them.
// Comparing with the queued value, not with the last cycle's, lets a slow drift get past the deadband.
#pragma once

#include <vector>

#include "runtime/tasks/queuebroker/identity.h"
#include "runtime/tasks/queuebroker/state_queue.h"

namespace velmora {

// `identities` has an entry for every slot of the point table.
void PublishPointChanges(const TablePointers& tables, std::span<Identity> identities, PointsQueue& queue,
                         double cycleTime);

}  // namespace velmora
