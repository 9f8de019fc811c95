#include <algorithm>
#include <cmath>
#include <vector>

#include "core/points/point_io.h"
#include "core/points/point_liveness.h"
#include "core/time/date_time.h"
#include "runtime/admin/administrator/tables/changed_records.h"
#include "runtime/admin/administrator/tables/table_rules.h"

namespace velmora {
namespace {

constexpr double kWholePercent = 100;

// A deadband, zone or limit in both of its forms.
struct RangeShare {
    double percent;
    double units;
};

// An engineer enters a percentage of the point's range or, as a negative number, engineering units.
RangeShare ShareOfRange(double configured, const PointRecord& point) {
    const double unitsPerPercent = std::abs(point.euMax - point.euMin) / kWholePercent;
    if (configured >= 0) return {.percent = configured, .units = configured * unitsPerPercent};
    const double percent = -configured / unitsPerPercent;
    return {.percent = std::isfinite(percent) ? percent : 0, .units = -configured};
}

void DeriveLimits(PointRecord& point, int cycleSize) {
    const RangeShare deadband = ShareOfRange(point.deadband, point);
    point.deadband = deadband.percent;
    point.euDeadband = deadband.units;

    const RangeShare gradient = ShareOfRange(point.grLimit, point);
    point.grLimit = gradient.percent;
    point.euGrLimit = gradient.units * cycleSize / kMsPerSecond;

    const RangeShare sensorBreak = ShareOfRange(point.zoneOb, point);
    point.zoneOb = sensorBreak.percent;
    point.euZoneOb = point.euMin - sensorBreak.units;

    const RangeShare shortCircuit = ShareOfRange(point.zoneKz, point);
    point.zoneKz = shortCircuit.percent;
    point.euZoneKz = point.euMax + shortCircuit.units;

    const RangeShare alarm = ShareOfRange(point.zoneAl, point);
    point.zoneAl = alarm.percent;
    point.euZoneAl = alarm.units;
}

template <class Flags>
bool IsForOtherComputer(FlagSet<Flags> flags, const SegmentHeader& header) {
    return flags.Has(header.nodeCpu != 0 ? Flags::MonoB : Flags::MonoA);
}

// Empty when what is retained of the point stays valid.
std::string_view ReasonToForget(const PointRecord& point, const PointRecord& loaded, const SegmentHeader& header) {
    if (!IsPresent(loaded)) return "point deleted";
    if (!IsLocalPoint(loaded, header)) return "point of other node";
    return point.fDboper != loaded.fDboper ? "retain mode changed" : "";
}

// A value that some task has to deliver is not good until that task has taken up the point.
void ResetStatus(const PointRecord& point, PointRuntime& runtime, const SegmentHeader& header) {
    runtime.valueType = point.daType;
    runtime.status.Set(PointStatus::BoolType, point.daType == TBasicType::Bool);
    runtime.status.Set(PointStatus::IntegerType, point.daType == TBasicType::Dint || point.daType == TBasicType::Int);
    if (!IsLocalPoint(point, header)) {
        runtime.status.Set(PointStatus::NetError);
    } else if (point.nodeNo != 0 && point.ioType != IoType::Virtual) {
        runtime.status.Clear(kInputFaults);
        runtime.status.Set(PointStatus::ConfigError, !runtime.status.Has(PointStatus::Simulated));
        ShmUpdateStatFalse(point, runtime);
    }
}

// A virtual point of a node that runs programs may be one that a program computes, which only the program task can
// tell once it has taken up its programs: until then one that has never had a value awaits its first, and the task
// takes the mark off those that none of its programs computes.
void AwaitFirstValue(const PointRecord& point, PointRuntime& runtime, const SegmentHeader& header) {
    if (point.pointNo == 0 || point.ioType != IoType::Virtual || point.nodeNo == 0 || point.nodeNo != header.nodeNo)
        return;
    if (runtime.time >= kFirstValueTime || runtime.status.HasAny(PointStatus::Simulated | PointStatus::Masked)) return;
    runtime.status.Set(PointStatus::Init);
}

bool RunsPrograms(const TablePointers& tables) {
    constexpr int kProgramTaskKind = 23;  // plcvm
    return std::ranges::any_of(
        tables.tasks, [](const TaskRecord& task) { return task.taskNo != 0 && task.taskId == kProgramTaskKind; });
}

void UpdatePoint(PointRecord& point, PointRuntime& runtime, const PointRecord& loaded, const SegmentHeader& header) {
    if (!IsPresent(loaded)) return CopyRecord(point, loaded);
    if (point.pointId != loaded.pointId) runtime = {.value = loaded.startValue};
    point = loaded;
    DeriveLimits(point, header.cycleSize);
    point.statFalseClr = point.statFalseClr & point.statFalseSet;
    ResetStatus(point, runtime, header);

    if (point.nodeNo != 0 && point.nodeNo == header.nodeNo && IsForOtherComputer(point.flags, header)) {
        LogPrintf(kLogRuntime, "Deleting point %d: point exclusive for node \"%c\"\n", point.pointNo,
                  ComputerLetter(header));
        point.pointNo = 0;
    }
}

// Another node's event is shown as its owner sends it, and nothing has been sent yet of one that is new here, or that
// has just been given to that node: it is marked as cut off from its node until its owner's record comes. One that has
// just been given to this node is this node's to evaluate, and keeps no such mark.
void MarkEventOfOtherNode(const EventRecord& event, EventRuntime& runtime, bool ownerChanged,
                          const SegmentHeader& header) {
    const bool otherNode = event.nodeNo != 0 && event.nodeNo != header.nodeNo;
    if (otherNode && (runtime.time == 0 || ownerChanged)) {
        runtime.pointStatus.Set(PointStatus::NetError);
    } else if (!otherNode && ownerChanged) {
        runtime.pointStatus.Clear(PointStatus::NetError);
    }
}

void UpdateEvent(const TablePointers& work, int no, EventRecord& event, const EventRecord& loaded) {
    if (!IsPresent(loaded)) return CopyRecord(event, loaded);
    if (event.eventId != loaded.eventId) work.eventRuntime[no] = {};
    const bool ownerChanged = event.nodeNo != loaded.nodeNo;
    event = loaded;
    MarkEventOfOtherNode(event, work.eventRuntime[no], ownerChanged, *work.header);
    if (event.sourcePointNo > 0 && event.sourcePointNo < std::ssize(work.points)) {
        const RangeShare deadband = ShareOfRange(event.deadband, work.points[event.sourcePointNo]);
        event.deadband = deadband.percent;
        event.euDeadband = deadband.units;
    }

    const SegmentHeader& header = *work.header;
    if (event.nodeNo == header.nodeNo && IsForOtherComputer(event.flags, header)) {
        LogPrintf(kLogRuntime, "Deleting event %d: event exclusive for node \"%c\"\n", no, ComputerLetter(header));
        event.eventNo = 0;
    }
}

// Each event's chain ascends by index; of two equal indexes the later record comes first.
void LinkConditionChains(const TablePointers& work) {
    for (EventRecord& event : work.events) event.firstCondition = 0;
    std::vector<ConditionRecord*> conditions;
    for (ConditionRecord& condition : work.conditions) {
        const bool hasEvent = condition.eventNo > 0 && condition.eventNo < std::ssize(work.events);
        if (IsPresent(condition) && hasEvent) conditions.push_back(&condition);
    }
    std::ranges::stable_sort(conditions, std::greater{}, [](const ConditionRecord* c) { return c->conditionIndex; });
    for (ConditionRecord* condition : conditions) {
        EventRecord& event = work.events[condition->eventNo];
        condition->nextCondition = event.firstCondition;
        event.firstCondition = condition->conditionNo;
    }
}

}  // namespace

bool UpdatePoints(const TablePointers& work, const TablePointers& conf, const Retention& retention) {
    const SegmentHeader& header = *work.header;
    const bool firstSwitchIn = header.cycleNo == 0;
    const ChangedRecords<PointRecord> changed{{"Points", "point"}, work.points, conf.points, conf.changes.points};
    std::vector<int> updated;
    const bool any = changed.Update([&](int no, PointRecord& point, const PointRecord& loaded) {
        const std::string_view reason = ReasonToForget(point, loaded, header);
        if (!firstSwitchIn && !reason.empty()) retention.ForgetPoint(no, reason);
        UpdatePoint(point, work.pointRuntime[no], loaded, header);
        updated.push_back(no);
    });
    if (firstSwitchIn) retention.RestorePoints();
    if (RunsPrograms(conf)) {
        for (const int no : updated) AwaitFirstValue(work.points[no], work.pointRuntime[no], header);
    }
    return any;
}

bool UpdateEvents(const TablePointers& work, const TablePointers& conf) {
    const ChangedRecords<EventRecord> changed{{"Events", "event"}, work.events, conf.events, conf.changes.events};
    return changed.Update(
        [&](int no, EventRecord& event, const EventRecord& loaded) { UpdateEvent(work, no, event, loaded); });
}

bool UpdateConditions(const TablePointers& work, const TablePointers& conf) {
    const ChangedRecords<ConditionRecord> changed{
        {"Conditions", "condition"}, work.conditions, conf.conditions, conf.changes.conditions};
    const bool any = changed.Update();
    LinkConditionChains(work);
    return any;
}

}  // namespace velmora
