#include "desktop/trends/archive/archive_trend_server.h"

#include <algorithm>
#include <new>

#include "core/time/date_time.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"

namespace velmora {
namespace {

struct ArchiveRow {
    double time = 0;
    double value = 0;
    std::int32_t status = 0;
};

ArchiveRow RowOf(const TDataSet& rows) {
    return {.time = rows.FieldByName("TIME_STAMP").AsFloat(),
            .value = rows.FieldByName("N_VALUE").AsFloat(),
            .status = rows.FieldByName("STATUS").AsInteger()};
}

void Append(TTrendServerChannel& channel, const ArchiveRow& row) {
    channel.AddSample(row.status, kSampleFeed, row.time, row.value);
}

}  // namespace

VELMORA_DESCRIBE(THistTrendServer) {}

THistTrendServer::THistTrendServer(UpdateThreadOptions options) : options_{std::move(options)} {
    ArchiveReceiver& receiver = *this;
    reader_ = std::make_unique<TUpdateThread>(receiver, options_);
    SetTimeZone(reader_->TimeZone());
    range_.SetTimeZone(TimeZone());
    range_.Reset();
    SetStaticValues(true);
}

THistTrendServer::~THistTrendServer() = default;

void THistTrendServer::Init() {
    Inherited::Init();
    ApplyRange();
}

void THistTrendServer::Done() {
    {
        // The reader ends what it waits for, a call to this thread included, before it goes.
        const WaitCursor busy;
        reader_.reset();
    }
    Inherited::Done();
}

bool THistTrendServer::IsConfigured() const {
    const ArchiveSource source = Source();
    return !source.archiveGuid.empty() && source.nodeId != 0;
}

void THistTrendServer::Refresh() {
    range_.Refresh();
    TUpdateQueue& queue = reader_->Queue();
    queue.Clear();
    using enum ArchiveRequestKind;
    for (const ArchiveRequestKind kind :
         {Cancel, Disconnect, ProjectName, TimeZone, StatusBits, ArchiveLocation, Points}) {
        queue.Push({kind});
    }
    Reload();
}

void THistTrendServer::Reload() {
    for (const auto& channel : Channels()) channel->FreeData();
    ApplyRange();
    TUpdateQueue& queue = reader_->Queue();
    // A read of the same range still waiting would turn the new one away, and the cancel below would then stop it.
    queue.Remove(ArchiveRequestKind::PointValues);
    queue.Push({ArchiveRequestKind::PointCursor});
    queue.Push({ArchiveRequestKind::Cancel});
    for (const auto& channel : Channels()) {
        channel->SetLoadState(TrendLoadState::Loading);
        queue.Push({ArchiveRequestKind::PointValues, channel->PointId(), range_.StartTime(), range_.EndTime()});
    }
    Fire(OnRefresh, *this);
}

void THistTrendServer::RequestChannel(std::int32_t pointId) {
    TTrendServerChannel* const channel = FindChannel(pointId);
    if (channel == nullptr) return;
    channel->FreeData();
    channel->SetLoadState(TrendLoadState::Loading);
    reader_->Queue().Push({ArchiveRequestKind::PointValues, pointId, range_.StartTime(), range_.EndTime()});
}

void THistTrendServer::Reset() {
    TUpdateQueue& queue = reader_->Queue();
    queue.Clear();
    queue.Push({ArchiveRequestKind::Disconnect});
    reader_->ChangeSource([](ArchiveSource& source) { source = {}; });
    range_.Reset();
    archiveInfo_ = {};
    DeleteAllChannels();
    ApplyRange();
}

void THistTrendServer::ApplyRange() {
    // Both ends on their own: on the day of a clock change the local length is not the UTC one.
    const double start = ToUtc(range_.StartTime());
    SetStartTime(start);
    SetDuration(ToUtc(range_.EndTime()) - start);
}

bool THistTrendServer::SelectRange(const std::function<bool(TDateRange&)>& choose) {
    if (!choose || !choose(range_)) return false;
    Refresh();
    return true;
}

void THistTrendServer::NextPeriod() {
    range_.NextPeriod();
    Reload();
}

void THistTrendServer::PriorPeriod() {
    range_.PriorPeriod();
    Reload();
}

void THistTrendServer::GotoArchiveStart() {
    range_.MoveTo(-1, DtUtcTimeToTzTime(archiveInfo_.startTime, TimeZone()));
    Reload();
}

void THistTrendServer::GotoArchiveEnd() {
    range_.MoveTo(+1, DtUtcTimeToTzTime(archiveInfo_.endTime, TimeZone()));
    Reload();
}

void THistTrendServer::ReportError(const std::exception& /*error*/) {}

void THistTrendServer::After(ArchiveRequestKind kind) {
    if (OnAfterRequest) OnAfterRequest(*this, static_cast<int>(kind));
}

void THistTrendServer::UpdateArchiveBounds() {
    range_.SetArchiveBounds(DtUtcTimeToTzTime(archiveInfo_.startTime, TimeZone()),
                            DtUtcTimeToTzTime(archiveInfo_.endTime, TimeZone()));
}

void THistTrendServer::RequestStarted(ArchiveRequestKind kind) {
    if (OnBeforeRequest) OnBeforeRequest(*this, static_cast<int>(kind));
}

void THistTrendServer::ReadFailed(const std::exception& error) {
    ReportError(error);
}

void THistTrendServer::ProjectNameRead() {
    After(ArchiveRequestKind::ProjectName);
}

void THistTrendServer::ArchiveLocated() {
    After(ArchiveRequestKind::ArchiveLocation);
}

void THistTrendServer::TimeZoneRead(const TzRecord& zone) {
    const bool changed = !(zone == TimeZone());
    SetTimeZone(zone);
    range_.SetTimeZone(zone);
    UpdateArchiveBounds();
    After(ArchiveRequestKind::TimeZone);
    if (!changed) return;
    // The range was taken in the computer's zone until now: its "now" and its UTC window move with the zone.
    range_.Refresh();
    Reload();
}

void THistTrendServer::StatusBitsRead(std::span<const StatusBitRecord> bits) {
    statusBits_.assign(bits.begin(), bits.end());
    After(ArchiveRequestKind::StatusBits);
}

void THistTrendServer::CursorRead(const ArchiveCursor& cursor) {
    archiveInfo_ = cursor;
    UpdateArchiveBounds();
}

void THistTrendServer::TableRead(ArchiveRequestKind kind, TClientDataSet* rows) {
    if (kind != ArchiveRequestKind::Points || rows == nullptr) return;
    TakeParameters(*rows);
    After(kind);
}

void THistTrendServer::TakeParameters(TClientDataSet& points) {
    const WaitCursor busy;
    BeginUpdate(kParamsRefreshing);
    for (const auto& channel : Channels()) {
        try {
            if (!points.Locate("POINT_ID", channel->PointId())) continue;
            channel->BeginUpdate();
            channel->SetPointName(points.FieldByName("POINT_NAME").AsString());
            channel->SetDescription(points.FieldByName("DESCRIPTION").AsString());
            channel->SetEuUnits(points.FieldByName("EU_UNITS").AsString());
            channel->SetEuFormat(points.FieldByName("EU_FORMAT").AsString());
            channel->SetDataType(static_cast<std::int16_t>(points.FieldByName("DA_TYPE").AsInteger()));
            channel->SetEuMin(points.FieldByName("EU_MIN").AsFloat());
            channel->SetEuMax(points.FieldByName("EU_MAX").AsFloat());
            channel->EndUpdate();
        } catch (const std::exception&) {
            channel->EndUpdate();  // one point's bad row leaves the others alone
        }
    }
    EndUpdate(kParamsRefreshed);
}

ReadAnswer THistTrendServer::PointStage(std::int32_t pointId, ReadStage stage) {
    TTrendServerChannel* const channel = FindChannel(pointId);
    if (channel == nullptr) return ReadAnswer::Stop;
    const WaitCursor busy;
    BeginUpdate(kDataBegin);
    switch (stage) {
        case ReadStage::Started:
            channel->ClearData();
            channel->SetLoadState(TrendLoadState::Loading);
            channel->SetLoadedTime(ToUtc(range_.StartTime()));
            break;
        case ReadStage::Finished:
            // A slice that could not be taken over keeps its error: the load is not complete.
            if (channel->LoadState() == TrendLoadState::Loading) channel->SetLoadState(TrendLoadState::Ready);
            // Without the archive's last time the values are known up to now at most, not up to a range's end that
            // lies ahead.
            channel->SetLoadedTime(archiveInfo_.endTime > 0 ? archiveInfo_.endTime
                                                            : std::min(ToUtc(range_.EndTime()), DtGetUtcTime()));
            break;
        case ReadStage::Failed: channel->SetLoadState(TrendLoadState::Failed); break;
    }
    EndUpdate(kDataEnd);
    After(ArchiveRequestKind::PointValues);
    return ReadAnswer::GoOn;
}

ReadAnswer THistTrendServer::PointSlice(std::int32_t pointId, const ArchiveSlice& slice) {
    TTrendServerChannel* const channel = FindChannel(pointId);
    if (channel == nullptr) return ReadAnswer::Stop;
    const WaitCursor busy;
    ReadAnswer answer = ReadAnswer::GoOn;
    BeginUpdate(kDataBegin);
    // What the owner does with the day belongs to taking it over: when that fails, the load is not complete.
    try {
        TakeRows(*channel, slice);
        After(ArchiveRequestKind::PointValues);
    } catch (const std::bad_alloc&) {
        channel->SetLoadState(TrendLoadState::OutOfMemory);
        answer = ReadAnswer::Stop;
    } catch (const std::exception&) {
        channel->SetLoadState(TrendLoadState::Failed);
        answer = ReadAnswer::Stop;
    }
    EndUpdate(kDataEnd);
    return answer;
}

void THistTrendServer::TakeRows(TTrendServerChannel& channel, const ArchiveSlice& slice) {
    const double from = ToUtc(range_.StartTime());
    const double to = ToUtc(range_.EndTime());
    TClientDataSet& rows = slice.rows;
    channel.SetCapacity(rows.RecordCount() + channel.Count());
    // The value in force at the start of the range, so that the curve begins at the left edge.
    ArchiveRow before;
    bool remembered = false;
    const bool firstDay = slice.number < 2;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const ArchiveRow row = RowOf(rows);
        if (row.time >= to) break;
        if (row.time < from) {
            before = row;
            remembered = true;
            continue;
        }
        if (!firstDay && row.time < slice.start) continue;  // delivered with the day before
        if (channel.Count() == 0 && remembered) {
            Append(channel, before);
            remembered = false;
        }
        Append(channel, row);
        channel.SetLoadedTime(row.time);
    }
    if (channel.Count() == 0 && remembered) Append(channel, before);
}

}  // namespace velmora
