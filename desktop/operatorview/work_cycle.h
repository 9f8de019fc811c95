// One WORK event of the station: everything that changed since the last cycle comes from the POINTS and EVENTS link
// queues into the point-value cache, the live trends and the live event list; then every scheme frame refreshes once
// and the user session is checked. Main thread only.
#pragma once

#include <span>

namespace velmora {

void RunWorkCycle();
void ReadPointsQueue();
void ReadEventsQueue();
// Between WORK events, which the administrator's cycle brings and which stop when it stands still: marks the values as
// not good once it has stood too long, or while the points queue has not opened, and shows them so at once.
void ShowPointsWhileTheCycleStandsStill();
void UnpackPointsPacket(std::span<const std::byte> packet);
void UnpackEventsPacket(std::span<const std::byte> packet);

}  // namespace velmora
