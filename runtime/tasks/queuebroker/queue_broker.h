// The task that owns a runtime's three link queues. In its turn it passes on what came through HISTORY, evaluates the
// events and publishes one EVENTS and one POINTS packet. All memory is taken at the start.
#pragma once

#include <optional>

#include "runtime/tasks/frame/task_frame.h"
#include "runtime/tasks/queuebroker/census.h"
#include "runtime/tasks/queuebroker/event_evaluator.h"
#include "runtime/tasks/queuebroker/history_relay.h"
#include "runtime/tasks/queuebroker/status_events.h"

namespace velmora {

class QueueBroker : public Task {
public:
    explicit QueueBroker(const TaskFrame& frame) : tables_{frame.Tables()}, statusEvents_{tables_} {}
    ~QueueBroker() override;

    bool Open() override;
    void Configure(const Reload& reload) override;
    void Work(int entry) override;
    void Dump() override;

private:
    bool Allocate();
    void PublishEvents(double cycleTime);

    const TablePointers& tables_;
    LinkQueue pointsLink_;
    LinkQueue historyLink_;
    LinkQueue eventsLink_;

    std::optional<PacketBuffer> buffer_;
    std::optional<PointsQueue> points_;
    std::optional<EventsQueue> events_;
    std::optional<EventEvaluator> evaluator_;
    std::vector<Identity> pointIdentities_;
    HistoryRelay history_{historyLink_};
    StatusEvents statusEvents_;
    Census census_;
};

}  // namespace velmora
