// Empties the HISTORY queue, into which other tasks put points and events that carry their own time, and passes each
// packet on through the POINTS or the EVENTS queue.
#pragma once

#include <optional>

#include "runtime/tasks/queuebroker/state_queue.h"

namespace velmora {

class HistoryRelay {
public:
    explicit HistoryRelay(LinkQueue& history) : history_{history} {}

    void Run(PointsQueue& points, EventsQueue& events, double cycleTime);

private:
    // The number of the packet that has left the queue, with or without its bytes.
    std::optional<double> TakeOldest();
    void NoteNumber(double packetNo);

    LinkQueue& history_;
    LinkPacket packet_;
    double lastPacketNo_ = kNoPacket;
};

}  // namespace velmora
