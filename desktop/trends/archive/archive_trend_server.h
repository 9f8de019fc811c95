// A trend server whose channels hold the archived values of their points over a chosen date range. The reading
// thread does the database work one request at a time; every result is taken over on the main thread while the
// reader waits, so channels change only there. Its data do not change after loading, so locked views share them.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "desktop/common/client/archive/date_range.h"
#include "desktop/common/client/archive/update_thread.h"
#include "desktop/trends/servers/trend_server.h"

namespace velmora {

class THistTrendServer : public TCustomTrendServer, private ArchiveReceiver {
    VELMORA_CLASS(THistTrendServer, TCustomTrendServer)

    using RequestEvent = std::function<void(TObject& sender, int code)>;

    THistTrendServer() : THistTrendServer{UpdateThreadOptions{}} {}
    explicit THistTrendServer(UpdateThreadOptions options);
    ~THistTrendServer() override;

    // Where to read: written by the owner before the first Refresh.
    ArchiveSource Source() const { return reader_->Source(); }
    void SetSource(const std::function<void(ArchiveSource&)>& change) { reader_->ChangeSource(change); }
    bool IsConfigured() const;

    TDateRange& Range() { return range_; }
    const ArchiveCursor& ArchiveInfo() const { return archiveInfo_; }
    // The project's status bits once read; empty before.
    std::span<const StatusBitRecord> StatusTable() const { return statusBits_; }

    // Reads the project's zone, status bits, archive and points, then the values.
    void Refresh();
    // Queues the reading of the project's name, zone, status bits, archive and points.
    void LoadConfiguration();
    // Reads the values of every channel for the range anew.
    void Reload();
    // Reads the values of one channel for the range.
    void RequestChannel(std::int32_t pointId);
    // Forgets the archive: the queue, the source, the range and the channels.
    void Reset();
    // The window from the range, both ends taken into UTC.
    void ApplyRange();
    // `choose` edits the range and answers whether to keep it.
    bool SelectRange(const std::function<bool(TDateRange&)>& choose);
    void NextPeriod();
    void PriorPeriod();
    void GotoArchiveStart();
    void GotoArchiveEnd();

    // The reader starts a request of that kind, or its queue ran empty (0).
    RequestEvent OnBeforeRequest;
    // A result of that request kind was taken over.
    RequestEvent OnAfterRequest;
    TNotifyEvent OnRefresh;

protected:
    void Init() override;
    void Done() override;
    // A reading error; nothing here.
    virtual void ReportError(const std::exception& error);
    void RequestStarted(ArchiveRequestKind kind) override;

private:
    void ReadFailed(const std::exception& error) override;
    void ProjectNameRead() override;
    void ArchiveLocated() override;
    void TimeZoneRead(const TzRecord& zone) override;
    void StatusBitsRead(std::span<const StatusBitRecord> bits) override;
    void CursorRead(const ArchiveCursor& cursor) override;
    void TableRead(ArchiveRequestKind kind, TClientDataSet* rows) override;
    ReadAnswer PointStage(std::int32_t pointId, ReadStage stage) override;
    ReadAnswer PointSlice(std::int32_t pointId, const ArchiveSlice& slice) override;

    void After(ArchiveRequestKind kind);
    void UpdateArchiveBounds();
    void TakeParameters(TClientDataSet& points);
    void TakeRows(TTrendServerChannel& channel, const ArchiveSlice& slice);
    double ToUtc(double local) const { return DtTzTimeToUtcTime(local, TimeZone()); }

    UpdateThreadOptions options_;
    TDateRange range_;
    ArchiveCursor archiveInfo_;
    std::vector<StatusBitRecord> statusBits_;
    std::unique_ptr<TUpdateThread> reader_;
};

}  // namespace velmora
