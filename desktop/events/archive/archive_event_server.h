// An event source whose list holds the archived events of one archive over a chosen date range, with the project's
// nodes, points and users cached to name them. The reading thread does the database work; every result is taken
// over on the main thread while the reader waits, so the list and the caches change only there.
#pragma once

#include <functional>
#include <memory>

#include "desktop/common/client/archive/date_range.h"
#include "desktop/common/client/archive/update_thread.h"
#include "desktop/common/client/name_caches.h"
#include "desktop/events/list/event_list.h"

namespace velmora {

// The outcome of the last events load.
enum class EventLoadState : std::uint8_t { Complete = 0, OutOfMemory = 2, Failed = 3 };

class THistEventServer : public TEventServer, private ArchiveReceiver {
    VELMORA_CLASS(THistEventServer, TEventServer)

    using RequestEvent = std::function<void(THistEventServer& sender, int code)>;
    using ServerEvent = std::function<void(THistEventServer& sender)>;

    THistEventServer() : THistEventServer{UpdateThreadOptions{}} {}
    explicit THistEventServer(UpdateThreadOptions options);
    ~THistEventServer() override;

    // Where to read: written by the owner before the first Refresh.
    ArchiveSource Source() const { return reader_->Source(); }
    void SetSource(const std::function<void(ArchiveSource&)>& change) { reader_->ChangeSource(change); }
    bool IsConfigured() const;

    TDateRange& Range() { return range_; }
    const ArchiveCursor& ArchiveInfo() const { return archiveInfo_; }
    EventLoadState LoadState() const { return loadState_; }

    // Reads the project's names, zone, severities and status bits and the archive's place, then the events.
    void Refresh();
    // Reads the events of the range anew.
    void Reload();
    // `choose` edits the range and answers whether to keep it.
    bool SelectRange(const std::function<bool(TDateRange&)>& choose);
    void NextPeriod();
    void PriorPeriod();
    void GotoArchiveStart();
    void GotoArchiveEnd();

    std::string GetNodeName(std::int32_t nodeIndex) const override;
    std::int32_t GetNodeIndex(std::int32_t nodeId) const override;
    std::string GetPointFormat(std::int32_t pointIndex) const override;
    std::string GetPointUnits(std::int32_t pointIndex) const override;
    std::string GetPointName(std::int32_t pointIndex) const override;
    std::int32_t GetPointIndex(std::int32_t pointId) const override;
    std::string GetSeverityName(std::int32_t severity) const override;
    std::string GetStatusText(std::uint32_t status) const override;
    std::string GetUserName(std::int32_t userIndex) const override;
    std::int32_t GetUserIndex(std::int32_t userId) const override;

    // The reader starts a request of that kind, or its queue ran empty (0).
    RequestEvent OnState;
    // A result of that request kind was taken over.
    RequestEvent OnNotify;
    ServerEvent OnRangeChange;

protected:
    void Done() override;
    // A reading error; nothing here.
    virtual void HandleError(const std::exception& error);
    void RequestStarted(ArchiveRequestKind kind) override;

private:
    void ReadFailed(const std::exception& error) override;
    void ProjectNameRead() override;
    void ArchiveLocated() override;
    void TimeZoneRead(const TzRecord& zone) override;
    void StatusBitsRead(std::span<const StatusBitRecord> bits) override;
    void SeveritiesRead(std::span<const SeverityRecord> severities) override;
    void CursorRead(const ArchiveCursor& cursor) override;
    void TableRead(ArchiveRequestKind kind, TClientDataSet* rows) override;
    void EventStage(ReadStage stage) override;
    ReadAnswer EventSlice(const ArchiveSlice& slice) override;

    void Notify(ArchiveRequestKind kind);
    void ApplyRange();
    void UpdateArchiveBounds();
    void TakePoints(TClientDataSet& rows);
    void TakeNames(TClientDataSet& rows, std::string_view idField, std::string_view nameField, TNodeCache& cache,
                   TIntegerHash& hash);
    void TakeRows(TClientDataSet& rows);
    double ToUtc(double local) const { return DtTzTimeToUtcTime(local, TimeZone()); }
    double ToLocal(double utc) const { return DtUtcTimeToTzTime(utc, TimeZone()); }

    TDateRange range_;
    ArchiveCursor archiveInfo_;
    EventLoadState loadState_ = EventLoadState::Complete;
    TPointCache points_;
    TIntegerHash pointHash_;
    TUserCache users_;
    TIntegerHash userHash_;
    TNodeCache nodes_;
    TIntegerHash nodeHash_;
    std::unique_ptr<TUpdateThread> reader_;
};

}  // namespace velmora
