// One WORK event of the station: everything that changed since the last cycle comes from the POINTS and EVENTS link
// queues into the point-value cache, the live trends and the live event list; then every scheme frame refreshes once
// and the user session is checked. Main thread only.
#pragma once

#include <span>

namespace velmora {

void RunWorkCycle();
void ReadPointsQueue();
void ReadEventsQueue();
void UnpackPointsPacket(std::span<const std::byte> packet);
void UnpackEventsPacket(std::span<const std::byte> packet);

}  // namespace velmora
