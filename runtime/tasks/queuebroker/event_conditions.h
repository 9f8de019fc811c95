// The conditions of an event: their chain, and whether one holds for the present state of its source point.
// Nothing here writes to the tables.
#pragma once

#include "core/shm/segment.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora {

// Calls visit(conditionNo, condition) along the chain until it returns false. A damaged chain cannot loop for ever.
template <class Visitor>
void ForEachCondition(const TablePointers& tables, const EventRecord& event, Visitor visit) {
    int conditionNo = event.firstCondition;
    for (std::size_t visited = 0; visited < tables.conditions.size(); ++visited) {
        const ConditionRecord* condition = RecordAt(tables.conditions, conditionNo);
        if (!condition || !visit(conditionNo, *condition)) return;
        conditionNo = condition->nextCondition;
    }
}

inline int SourcePointNo(const EventRecord& event, const ConditionRecord& condition) {
    return condition.sourcePointNo != 0 ? condition.sourcePointNo : event.sourcePointNo;
}

// Hysteresis applies only to the condition that `isCurrent`: it is harder to leave than to enter.
bool ConditionHolds(const EventRecord& event, const ConditionRecord& condition, const PointRecord& source,
                    const PointRuntime& state, bool isCurrent);

// What the condition compares with, as an event reports it. `source` may be null.
double ConditionLimit(const EventRecord& event, const ConditionRecord& condition, const PointRecord* source);

}  // namespace velmora
