// What an archive reader tells its owner. Every call runs on the owner's thread while the reader waits, and what it
// is given lasts only as long as the call. An exception goes to HandleException.
#pragma once

#include <cstdint>
#include <exception>
#include <span>

#include "core/records/display.h"
#include "core/time/time_zone.h"
#include "desktop/common/client/archive/update_queue.h"
#include "platform/data/client_data_set.h"

namespace velmora {

// What an archive holds of points or of events; all zero when unknown. Times are UTC.
struct ArchiveCursor {
    std::int32_t storeDepth = 0;
    std::int32_t storeUnit = 0;
    double startTime = 0;
    double endTime = 0;
    double lastUpdate = 0;
};

// A part of the range asked for that ends at a UTC midnight at the latest.
struct ArchiveSlice {
    TClientDataSet& rows;  // the whole UTC day of `start` in time order, for the owner to clip
    double start;          // UTC
    double end;
    int number;  // among the request's slices that have rows, from 1
};

// A cancelled read has no last stage.
enum class ReadStage { Started, Finished, Failed };
enum class ReadAnswer { GoOn, Stop };

class ArchiveReceiver {
public:
    virtual ~ArchiveReceiver() = default;

    // None when the queue has run empty.
    virtual void RequestStarted(ArchiveRequestKind /*kind*/) {}
    virtual void ReadFailed(const std::exception& /*error*/) {}

    // The results of these two are in the reader's Source().
    virtual void ProjectNameRead() {}
    virtual void ArchiveLocated() {}

    virtual void TimeZoneRead(const TzRecord& /*zone*/) {}
    virtual void StatusBitsRead(std::span<const StatusBitRecord> /*bits*/) {}
    virtual void SeveritiesRead(std::span<const SeverityRecord> /*severities*/) {}
    virtual void CursorRead(const ArchiveCursor& /*cursor*/) {}
    // For Points, Nodes and Users; null when the table could not be opened.
    virtual void TableRead(ArchiveRequestKind /*kind*/, TClientDataSet* /*rows*/) {}

    virtual ReadAnswer PointStage(std::int32_t /*pointId*/, ReadStage /*stage*/) { return ReadAnswer::GoOn; }
    virtual ReadAnswer PointSlice(std::int32_t /*pointId*/, const ArchiveSlice& /*slice*/) { return ReadAnswer::GoOn; }
    virtual void EventStage(ReadStage /*stage*/) {}
    virtual ReadAnswer EventSlice(const ArchiveSlice& /*slice*/) { return ReadAnswer::GoOn; }
};

}  // namespace velmora
