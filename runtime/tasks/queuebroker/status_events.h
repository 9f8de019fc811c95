// Reports as an event each change of a point's status bit that the project wants a message for.
// Such an event has no run-time record: it exists only in the packet of its cycle.
#pragma once

#include <vector>

#include "runtime/tasks/queuebroker/identity.h"
#include "runtime/tasks/queuebroker/state_queue.h"

namespace velmora {

class StatusEvents {
public:
    explicit StatusEvents(const TablePointers& tables) : tables_{tables} {}

    // Reads the table of status bits.
    void Configure();

    // Adds to the packet that `events` has begun. Call it before the points of the cycle are published: it compares
    // with their queued status and their remembered identities. A point fed through HISTORY is compared with the
    // status that it had here in the last cycle instead, as the HISTORY step has already queued what it brought.
    void Raise(const PointsQueue& points, std::span<const Identity> identities, EventsQueue& events, double cycleTime);

private:
    struct ReportedBit {
        PointStatusWord mask;
        FixedText<128> setText;
        FixedText<128> clearedText;
    };

    EventRuntime MakeEvent(int pointNo, const PointRuntime& point, const ReportedBit& bit, double cycleTime) const;

    const TablePointers& tables_;
    PointStatusWord reportedMask_;
    std::vector<ReportedBit> reportedBits_;
    std::vector<PointStatusWord> lastSeen_;  // per point, its status in the last cycle
};

}  // namespace velmora
