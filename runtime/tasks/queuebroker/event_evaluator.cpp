#include "runtime/tasks/queuebroker/event_evaluator.h"

#include <array>
#include <cstddef>

#include "core/log/log.h"
#include "core/system/processes.h"
#include "runtime/tasks/queuebroker/event_conditions.h"

namespace velmora {
namespace {

using Change = EventChangeMask;
using EventText = decltype(EventRuntime::text);

constexpr int kNormalSeverity = 1;

FlagSet<Change> Differences(const EventRuntime& now, const EventRuntime& queued) {
    const FlagSet<EventState> flipped = now.state ^ queued.state;
    FlagSet<Change> changes;
    changes.Set(Change::Active, flipped.Has(EventState::Active));
    changes.Set(Change::Acknowledged, flipped.Has(EventState::Acknowledged));
    changes.Set(Change::Enabled, flipped.Has(EventState::Enabled));
    changes.Set(Change::Condition, now.conditionNo != queued.conditionNo);
    return changes;
}

void StampChanges(FlagSet<Change> changes, double cycleTime, EventRuntime& runtime) {
    runtime.time = cycleTime;
    runtime.changeMask = changes;
    if (changes.Has(Change::Acknowledged)) runtime.ackTime = cycleTime;
    if (!changes.Has(Change::Active)) return;
    if (runtime.state.Has(EventState::Active)) {
        runtime.activeTime = cycleTime;
    } else {
        runtime.inactiveTime = cycleTime;
    }
}

EventText MessageText(const EventRecord& event, const ConditionRecord& condition) {
    if (condition.msgText.Empty() || event.baseText.Empty()) return condition.msgText;
    std::array<char, EventText::kMaxLength> text;
    const std::size_t length = PrintfInto(text, "%s %s", PrintfArguments(event.baseText, condition.msgText));
    return std::string_view{text.data(), std::min(length, text.size())};
}

// 0 would mean that nothing is owed, and the previous cookie would let a late acknowledgement through.
std::int32_t NewCookie(std::int32_t previous) {
    std::uint32_t cookie = SysGetClockCounter();
    while (cookie == 0 || cookie == static_cast<std::uint32_t>(previous)) ++cookie;
    return static_cast<std::int32_t>(cookie);
}

// A new condition voids an acknowledgement, but not the debt of one that was never given.
void RenewAcknowledgement(const ConditionRecord& condition, const EventRuntime& queued, EventRuntime& runtime) {
    const bool stillOwed = queued.ackCookie != 0 && !queued.state.Has(EventState::Acknowledged);
    const bool owed = stillOwed || condition.flags.Has(ConditionFlags::AckRequired);
    runtime.changeMask.Clear(Change::Acknowledged);
    runtime.state.Clear(EventState::Acknowledged);
    runtime.ackCookie = owed ? NewCookie(runtime.ackCookie) : 0;
    runtime.ackUserNo = 0;
}

// Asks for every cache line of a record.
template <class Record>
void PrefetchRecord(const Record& record, int forWrite = 0) {
    constexpr std::size_t kLine = 64;
    const auto* bytes = reinterpret_cast<const std::byte*>(&record);
    for (std::size_t offset = 0; offset < sizeof record; offset += kLine) __builtin_prefetch(bytes + offset, forWrite);
    __builtin_prefetch(bytes + sizeof record - 1, forWrite);
}

}  // namespace

EventEvaluator::EventEvaluator(const TablePointers& tables) : tables_{tables}, identities_(tables.events.size()) {
    changed_.reserve(tables.events.size());
}

std::span<const int> EventEvaluator::Evaluate(const EventsQueue& queue, double cycleTime) {
    LogPrint(kLogDebug, "Calculating EVENTS changes\n");
    changed_.clear();
    const int end = static_cast<int>(std::ssize(tables_.events));
    for (int eventNo = 1; eventNo < end; ++eventNo) {
        // An event's records and its source point lie far apart in as many tables: those of an event a few places
        // ahead are asked for while this one is evaluated, its own record further ahead still, for its source.
        if (eventNo + 2 * kLookAhead < end) PrefetchRecord(tables_.events[eventNo + 2 * kLookAhead]);
        if (eventNo + kLookAhead < end) Prefetch(eventNo + kLookAhead, queue);
        const EventRecord& event = tables_.events[eventNo];
        if (event.eventNo == 0) continue;
        if (!IsOwnNode(*tables_.header, event.nodeNo)) {
            identities_[eventNo].nodeNo = event.nodeNo;  // so that its return to this node is noticed
        } else if (EvaluateOne(eventNo, queue.Queued(eventNo), cycleTime)) {
            changed_.push_back(eventNo);
        }
    }
    return changed_;
}

void EventEvaluator::Prefetch(int eventNo, const EventsQueue& queue) const {
    PrefetchRecord(tables_.eventRuntime[eventNo], 1);
    PrefetchRecord(queue.Queued(eventNo));
    const int pointNo = tables_.events[eventNo].sourcePointNo;
    if (pointNo <= 0 || pointNo >= std::ssize(tables_.points) || pointNo >= std::ssize(tables_.pointRuntime)) return;
    PrefetchRecord(tables_.pointRuntime[pointNo]);
    __builtin_prefetch(&tables_.points[pointNo].daType);
}

bool EventEvaluator::EvaluateOne(int eventNo, const EventRuntime& queued, double cycleTime) {
    const EventRecord& event = tables_.events[eventNo];
    EventRuntime& runtime = tables_.eventRuntime[eventNo];

    const Verdict verdict = Judge(event, runtime.conditionNo);
    runtime.state.Set(EventState::Enabled, verdict.usable);
    if (verdict.usable) {
        runtime.conditionNo = verdict.conditionNo;
        runtime.state.Set(EventState::Active, verdict.active);
    }

    FlagSet<Change> changes = Differences(runtime, queued);
    changes.Set(Change::Identity, identities_[eventNo].Renew({event.eventId, event.nodeNo}, tables_.header->nodeNo));
    if (!changes.Empty()) {
        StampChanges(changes, cycleTime, runtime);
        runtime.eventType = event.eventType;
        if (changes.HasAny(Change::Enabled | Change::Condition)) {
            DescribeSource(event, runtime);
            DescribeCondition(event, verdict, queued, runtime);
        }
        LogPrintf(kLogDump, "New condition event %d, state 0x%08X, condition %d, change mask 0x%02X\n", eventNo,
                  runtime.state.Bits(), int{runtime.conditionNo}, runtime.changeMask.Bits());
    }
    WriteStatePoints(event, runtime);
    return !changes.Empty();
}

EventEvaluator::Verdict EventEvaluator::Judge(const EventRecord& event, int currentConditionNo) const {
    if (event.flags.Has(EventFlags::Disabled) || !IsReadable(event.sourcePointNo)) return {};

    Verdict verdict{.walked = true};
    ForEachCondition(tables_, event, [&](int conditionNo, const ConditionRecord& condition) {
        const int pointNo = SourcePointNo(event, condition);
        if (condition.flags.Has(ConditionFlags::Disabled) || !IsReadable(pointNo)) return true;
        verdict.usable = true;
        const bool isCurrent = conditionNo == currentConditionNo;
        if (!ConditionHolds(event, condition, tables_.points[pointNo], tables_.pointRuntime[pointNo], isCurrent)) {
            return true;
        }
        verdict.conditionNo = conditionNo;
        verdict.active = condition.conditionType != ConditionType::Norm;
        return false;
    });
    return verdict;
}

bool EventEvaluator::IsReadable(int pointNo) const {
    const PointRuntime* point = RecordAt(tables_.pointRuntime, pointNo);
    return point && !point->status.Has(PointStatus::Masked);
}

void EventEvaluator::DescribeSource(const EventRecord& event, EventRuntime& runtime) const {
    const PointRecord* point = RecordAt(tables_.points, event.sourcePointNo);
    const PointRuntime state = point ? tables_.pointRuntime[event.sourcePointNo] : PointRuntime{};
    runtime.pointNo = event.sourcePointNo;
    runtime.valueType = point ? point->daType : TBasicType::None;
    runtime.pointValue = state.value;
    runtime.pointStatus = state.status;
}

void EventEvaluator::DescribeCondition(const EventRecord& event, const Verdict& verdict, const EventRuntime& queued,
                                       EventRuntime& runtime) const {
    const ConditionRecord* condition = RecordAt(tables_.conditions, runtime.conditionNo);
    if (!condition) {
        runtime.severity = kNormalSeverity;
        runtime.conditionType = ConditionType::Norm;
        runtime.text = {};
        return;
    }

    const int limitPointNo = verdict.walked ? SourcePointNo(event, *condition) : event.sourcePointNo;
    runtime.severity = condition->severity;
    runtime.conditionType = condition->conditionType;
    runtime.text = MessageText(event, *condition);
    runtime.limitValue = ConditionLimit(event, *condition, RecordAt(tables_.points, limitPointNo));
    if (condition->conditionType != ConditionType::Norm) runtime.conditionTime = runtime.time;
    RenewAcknowledgement(*condition, queued, runtime);
}

void EventEvaluator::WriteStatePoints(const EventRecord& event, const EventRuntime& runtime) const {
    const auto write = [this](int pointNo, bool on) {
        if (PointRuntime* point = RecordAt(tables_.pointRuntime, pointNo)) point->value = on ? 1 : 0;
    };
    const bool raised = runtime.state.HasAll(EventState::Enabled | EventState::Active);
    write(event.statePointNo, raised);
    ForEachCondition(tables_, event, [&](int conditionNo, const ConditionRecord& condition) {
        write(condition.statePointNo, raised && conditionNo == runtime.conditionNo);
        return true;
    });
}

}  // namespace velmora
