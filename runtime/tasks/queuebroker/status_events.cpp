#include "runtime/tasks/queuebroker/status_events.h"

#include <map>
#include <utility>

#include "core/log/log.h"
#include "core/points/display_defaults.h"
#include "platform/os/cp1251.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora {
namespace {

constexpr int kStatusChangeSeverity = 1003;
constexpr int kLastBitNo = 32;

bool WantsMessage(const StatusBitRecord& bit) {
    return bit.flags.Has(StatusBitFlags::Message) && !bit.bitMask.Empty() && !bit.bitName.Empty() && bit.bitNo >= 1 &&
           bit.bitNo <= kLastBitNo;
}

}  // namespace

void StatusEvents::Configure() {
    std::map<int, std::string_view> names;
    reportedMask_ = {};
    for (const StatusBitRecord& bit : tables_.statusBits) {
        if (!WantsMessage(bit)) continue;
        reportedMask_.Set(bit.bitMask);
        names[int{bit.bitNo}] = bit.bitName;
    }

    reportedBits_.clear();
    for (const StatusBitRecord& builtIn : ShmGetStatusBitsDef()) {
        if (!reportedMask_.HasAny(builtIn.bitMask)) continue;
        const std::string_view name = names.try_emplace(int{builtIn.bitNo}, builtIn.bitName.View()).first->second;
        reportedBits_.push_back({
            .mask = builtIn.bitMask,
            .setText = StrPrintf("%s %s", name, "УСТАНОВЛЕНО"_cp),
            .clearedText = StrPrintf("%s %s", name, "СНЯТО"_cp),
        });
    }
}

void StatusEvents::Raise(const PointsQueue& points, std::span<const Identity> identities, EventsQueue& events,
                         double cycleTime) {
    // Once: the capacity of the table stays.
    if (lastSeen_.size() != tables_.pointRuntime.size()) lastSeen_.assign(tables_.pointRuntime.size(), {});
    for (int pointNo = 1; pointNo < std::ssize(tables_.points); ++pointNo) {
        // Most points have none of the bits, and are passed over without a look at their large configuration records.
        const PointRuntime now = tables_.pointRuntime[pointNo];
        const PointStatusWord last = std::exchange(lastSeen_[pointNo], now.status);
        const PointStatusWord queued = points.Queued(pointNo).status;
        if (!reportedMask_.HasAny(now.status | queued | last)) continue;

        const PointRecord& point = tables_.points[pointNo];
        if (point.pointNo == 0 || !IsOwnNode(*tables_.header, point.nodeNo)) continue;
        const bool known = identities[pointNo].id == point.pointId;
        const PointStatusWord before = point.flags.Has(PointFlags::History) ? last : queued;
        const PointStatusWord changed = known ? now.status ^ before : now.status;
        for (const ReportedBit& bit : reportedBits_) {
            if (changed.HasAny(bit.mask)) events.AddTransient(MakeEvent(pointNo, now, bit, cycleTime));
        }
    }
}

EventRuntime StatusEvents::MakeEvent(int pointNo, const PointRuntime& point, const ReportedBit& bit,
                                     double cycleTime) const {
    LogPrintf(kLogDump, "New status event, point %d, status 0x%08X, change bit 0x%08X\n", pointNo, point.status.Bits(),
              bit.mask.Bits());
    const bool set = point.status.HasAny(bit.mask);
    return {
        .time = cycleTime,
        .changeMask = EventChangeMask::Active,
        .state = set ? EventState::Enabled | EventState::Active : EventState::Enabled,
        .severity = kStatusChangeSeverity,
        .text = set ? bit.setText : bit.clearedText,
        .eventType = EventType::Status,
        .conditionType = set ? ConditionType::BitSet : ConditionType::BitClear,
        .limitValue = static_cast<double>(static_cast<std::int32_t>(bit.mask.Bits())),
        .valueType = tables_.points[pointNo].daType,
        .pointNo = pointNo,
        .pointStatus = point.status,
        .pointValue = point.value,
    };
}

}  // namespace velmora
