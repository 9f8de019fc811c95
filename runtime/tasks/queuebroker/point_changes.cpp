#include "runtime/tasks/queuebroker/point_changes.h"

#include <cstddef>

#include "core/log/log.h"
#include "core/numbers/floats.h"

namespace velmora {
namespace {

constexpr int kLookAhead = 32;

enum class PointChange : std::uint16_t {
    Value = 0x1,
    Status = 0x2,
    Calibration = 0x4,  // this and the next hold in every cycle while the status bit is set
    Write = 0x8,
    Identity = 0x10,
};

// Asks for every cache line of the fields that the walk reads; a record starts anywhere in a line, so the head of
// its fields and the deadband may each lie across two.
void PrefetchRead(const PointRecord& point) {
    const auto* record = reinterpret_cast<const std::byte*>(&point);
    constexpr std::size_t kHeadEnd = offsetof(PointRecord, nodeNo) + sizeof point.nodeNo;
    constexpr std::size_t kDeadband = offsetof(PointRecord, euDeadband);
    __builtin_prefetch(record);
    __builtin_prefetch(record + kHeadEnd - 1);
    __builtin_prefetch(record + kDeadband);
    __builtin_prefetch(record + kDeadband + sizeof point.euDeadband - 1);
}

double Deadband(const PointRecord& point) {
    return point.daType == TBasicType::Lreal || point.daType == TBasicType::Real ? point.euDeadband : 0;
}

FlagSet<PointChange> FindChanges(const PointRecord& point, const PointRuntime& now, const PointRuntime& queued,
                                 Identity& identity, int ownNodeNo) {
    FlagSet<PointChange> changes;
    changes.Set(PointChange::Calibration, now.status.Has(PointStatus::Calibration));
    changes.Set(PointChange::Write, now.status.Has(PointStatus::Write));
    changes.Set(PointChange::Status, now.status != queued.status);

    // The identity is remembered for every point, since the status events of the cycle after this one take a
    // point whose identity is not known for new, and would report each of its set bits again in every cycle.
    const bool renewed = identity.Renew({point.pointId, point.nodeNo}, ownNodeNo);
    const bool fedByHistory = point.flags.Has(PointFlags::History) && !now.status.Has(PointStatus::Simulated);
    if (fedByHistory) return changes;
    changes.Set(PointChange::Value, fischanged(now.value, queued.value, Deadband(point)));
    changes.Set(PointChange::Identity, renewed);
    return changes;
}

}  // namespace

void PublishPointChanges(const TablePointers& tables, std::span<Identity> identities, PointsQueue& queue,
                         double cycleTime) {
    LogPrint(kLogDebug, "Calculating POINTS changes\n");
    const bool dumping = LogEnabled(kLogDump);
    const int ownNodeNo = tables.header->nodeNo;

    queue.Begin(cycleTime);
    const int end = static_cast<int>(std::ssize(tables.points));
    for (int pointNo = 1; pointNo < end; ++pointNo) {
        // The records are far apart, and the walk waits on memory more than it computes.
        if (pointNo + kLookAhead < end) PrefetchRead(tables.points[pointNo + kLookAhead]);
        const PointRecord& point = tables.points[pointNo];
        if (point.pointNo == 0) continue;
        PointRuntime now = tables.pointRuntime[pointNo];
        const auto changes = FindChanges(point, now, queue.Queued(pointNo), identities[pointNo], ownNodeNo);
        if (changes.Empty()) continue;

        tables.pointRuntime[pointNo].time = now.time = cycleTime;
        queue.Add(pointNo, now);
        if (dumping) {
            LogPrintf(kLogDump, "New point %d, value %g, status 0x%08X, change mask 0x%04X\n", pointNo, now.value,
                      now.status.Bits(), changes.Bits());
        }
    }
    LogPrint(kLogDebug, "Updating POINTS queue\n");
    queue.Publish();
}

}  // namespace velmora
