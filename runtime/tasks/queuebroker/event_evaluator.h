// Evaluates the node's events once a cycle: keeps their run-time records and writes their state points.
// Of an event's record, only the acknowledged bit and the acknowledging user are written by another task.
#pragma once

#include <vector>

#include "runtime/tasks/queuebroker/identity.h"
#include "runtime/tasks/queuebroker/state_queue.h"

namespace velmora {

class EventEvaluator {
public:
    explicit EventEvaluator(const TablePointers& tables);

    // Returns the numbers of the events that differ from what was last queued, ascending; valid until the next call.
    std::span<const int> Evaluate(const EventsQueue& queue, double cycleTime);

private:
    // What the walk along an event's chain has found.
    struct Verdict {
        bool walked = false;  // the event itself was fit to be evaluated
        bool usable = false;  // and so was one of its conditions
        int conditionNo = 0;
        bool active = false;
    };

    static constexpr int kLookAhead = 4;

    void Prefetch(int eventNo, const EventsQueue& queue) const;
    bool EvaluateOne(int eventNo, const EventRuntime& queued, double cycleTime);
    Verdict Judge(const EventRecord& event, int currentConditionNo) const;
    bool IsReadable(int pointNo) const;
    void DescribeSource(const EventRecord& event, EventRuntime& runtime) const;
    void DescribeCondition(const EventRecord& event, const Verdict& verdict, const EventRuntime& queued,
                           EventRuntime& runtime) const;
    void WriteStatePoints(const EventRecord& event, const EventRuntime& runtime) const;

    const TablePointers& tables_;
    std::vector<Identity> identities_;
    std::vector<int> changed_;
};

}  // namespace velmora
