#include "runtime/tasks/queuebroker/census.h"

#include "core/log/log.h"
#include "runtime/tasks/queuebroker/event_conditions.h"

namespace velmora {
namespace {

// This and the next give the words after "disabled", or nothing for what is in order.
std::string_view ConditionDefect(const EventRecord& event, const ConditionRecord& condition) {
    if (condition.flags.Has(ConditionFlags::Disabled)) return " by user";
    if (SourcePointNo(event, condition) == 0) return ": no source point";
    if (condition.msgText.Empty()) return ": no message text";
    return {};
}

std::string_view EventDefect(const TablePointers& tables, const EventRecord& event) {
    if (event.flags.Has(EventFlags::Disabled)) return " by user";
    if (event.firstCondition == 0) return ": no conditions";

    bool anyUsable = false;
    ForEachCondition(tables, event, [&](int conditionNo, const ConditionRecord& condition) {
        const std::string_view defect = ConditionDefect(event, condition);
        if (defect.empty()) {
            anyUsable = true;
        } else {
            LogPrintf(kLogWarning, "Condition %d of event %d disabled%s\n", conditionNo, int{event.eventNo}, defect);
        }
        return true;
    });
    return anyUsable ? "" : ": all event conditions are disabled";
}

}  // namespace

Census TakeCensus(const TablePointers& tables) {
    Census census;
    for (int pointNo = 1; pointNo < std::ssize(tables.points); ++pointNo) {
        const PointRecord& point = tables.points[pointNo];
        if (point.pointNo != 0 && IsOwnNode(*tables.header, point.nodeNo)) ++census.points;
    }
    for (int eventNo = 1; eventNo < std::ssize(tables.events); ++eventNo) {
        const EventRecord& event = tables.events[eventNo];
        if (event.eventNo == 0 || !IsOwnNode(*tables.header, event.nodeNo)) continue;
        ++census.events;
        const std::string_view defect = EventDefect(tables, event);
        if (defect.empty()) continue;
        ++census.disabledEvents;
        LogPrintf(kLogWarning, "Event %d disabled%s\n", eventNo, defect);
    }
    return census;
}

}  // namespace velmora
