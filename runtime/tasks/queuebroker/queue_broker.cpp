#include "runtime/tasks/queuebroker/queue_broker.h"

#include "core/errors/errors.h"
#include "core/time/date_time.h"
#include "runtime/tasks/queuebroker/point_changes.h"
#include "runtime/tasks/queuebroker/queue_dump.h"

namespace velmora {
namespace {

bool ReportCreation(std::string_view name, int result, const LinkQueue& queue) {
    if (result < 0) {
        LogPrintf(kLogFatal, "Unable to create %s queue. Error code %d. %s.\n", name, _wingeterrno(), LastErrorText());
        return false;
    }
    LogPrintf(kLogRuntime, "%s queue size: %d bytes\n", name, queue.section.size);
    return true;
}

}  // namespace

QueueBroker::~QueueBroker() {
    LinkCloseEventsQueue(eventsLink_);
    LinkCloseHistoryQueue(historyLink_);
    LinkClosePointsQueue(pointsLink_);
}

bool QueueBroker::Open() {
    return ReportCreation("POINTS", LinkCreatePointsQueue(tables_, kPointsQueueVersion, pointsLink_), pointsLink_) &&
           ReportCreation("HISTORY", LinkCreateHistoryQueue(tables_, kHistoryQueueVersion, historyLink_),
                          historyLink_) &&
           ReportCreation("EVENTS", LinkCreateEventsQueue(tables_, kEventsQueueVersion, eventsLink_), eventsLink_) &&
           Allocate();
}

bool QueueBroker::Allocate() {
    const auto makeWriters = [this] {
        points_.emplace(tables_, pointsLink_, *buffer_);
        events_.emplace(tables_, eventsLink_, *buffer_);
    };
    return AllocateAtStart("POINT list", [this] { pointIdentities_.resize(tables_.points.size()); }) &&
           AllocateAtStart("EVENT list", [this] { evaluator_.emplace(tables_); }) &&
           AllocateAtStart("LINK PACKET buffer", [this] { buffer_.emplace(tables_.header->capacity); }) &&
           AllocateAtStart("LINK PACKET index", makeWriters);
}

void QueueBroker::Configure(const Reload& reload) {
    if (reload.Touches(TableFlags::StatusBits)) statusEvents_.Configure();
    if (reload.Touches(TableFlags::Points)) points_->ReadTables();
    if (reload.Touches(TableFlags::Points | TableFlags::Events)) census_ = TakeCensus(tables_);
    LogPrintf(kLogRuntime, "SHM update: points %d, events %d, disabled events %d\n", census_.points, census_.events,
              census_.disabledEvents);
}

// Events come before points: they write state points, and status events compare with the points as last queued.
void QueueBroker::Work(int /*entry*/) {
    const double cycleTime = DtGetUtcTime();
    history_.Run(*points_, *events_, cycleTime);
    PublishEvents(cycleTime);
    PublishPointChanges(tables_, pointIdentities_, *points_, cycleTime);
}

void QueueBroker::PublishEvents(double cycleTime) {
    const std::span<const int> changed = evaluator_->Evaluate(*events_, cycleTime);
    LogPrint(kLogDebug, "Updating EVENTS queue\n");
    events_->Begin(cycleTime);
    statusEvents_.Raise(*points_, pointIdentities_, *events_, cycleTime);
    for (const int eventNo : changed) events_->Add(eventNo, tables_.eventRuntime[eventNo]);
    events_->Publish();
}

void QueueBroker::Dump() {
    DumpQueue("POINTS", pointsLink_);
    DumpQueue("HISTORY", historyLink_);
    DumpQueue("EVENTS", eventsLink_);
}

}  // namespace velmora
