#include "desktop/events/archive/archive_event_server.h"

#include <new>

#include "core/points/display_defaults.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

template <class Item>
const Item* CachedAt(const RecordCache<Item>& cache, std::int32_t index) {
    return index >= 0 && index < cache.Count() ? &cache.GetItem(index) : nullptr;
}

std::int32_t IntegerOf(const TDataSet& rows, std::string_view field) {
    return rows.FieldByName(field).AsInteger();
}

double FloatOf(const TDataSet& rows, std::string_view field) {
    return rows.FieldByName(field).AsFloat();
}

}  // namespace

VELMORA_DESCRIBE(THistEventServer) {}

THistEventServer::THistEventServer(UpdateThreadOptions options) {
    ArchiveReceiver& receiver = *this;
    reader_ = std::make_unique<TUpdateThread>(receiver, std::move(options));
    SetTimeZone(reader_->TimeZone());
    range_.SetTimeZone(TimeZone());
    range_.Reset();
    points_.Add({});
    pointHash_.Add(0, 0);
    users_.Add({});
    userHash_.Add(0, 0);
    nodes_.Add({});
    nodeHash_.Add(0, 0);
    ApplyRange();
}

THistEventServer::~THistEventServer() = default;

void THistEventServer::Done() {
    {
        // The reader ends what it waits for, a call to this thread included, before it goes.
        const WaitCursor busy;
        reader_.reset();
    }
    Inherited::Done();
}

bool THistEventServer::IsConfigured() const {
    const ArchiveSource source = Source();
    return !source.archiveGuid.empty() && source.nodeId != 0;
}

void THistEventServer::Refresh() {
    range_.Refresh();
    TUpdateQueue& queue = reader_->Queue();
    queue.Clear();
    using enum ArchiveRequestKind;
    for (const ArchiveRequestKind kind :
         {Cancel, Disconnect, ProjectName, TimeZone, StatusBits, Severities, ArchiveLocation, Points, Nodes, Users}) {
        queue.Push({kind});
    }
    Reload();
}

void THistEventServer::Reload() {
    Events().Clear();
    ApplyRange();
    TUpdateQueue& queue = reader_->Queue();
    // A waiting read would turn the new one away, and the cancel below would then stop both.
    queue.Remove(ArchiveRequestKind::Events);
    queue.Push({ArchiveRequestKind::EventCursor});
    queue.Push({ArchiveRequestKind::Cancel});
    queue.Push({.kind = ArchiveRequestKind::Events, .start = range_.StartTime(), .end = range_.EndTime()});
    if (const ServerEvent handler = OnRangeChange) handler(*this);
}

void THistEventServer::ApplyRange() {
    // Both ends on their own: on the day of a clock change the local length is not the UTC one.
    SetStartTime(ToUtc(range_.StartTime()));
    SetEndTime(ToUtc(range_.EndTime()));
}

bool THistEventServer::SelectRange(const std::function<bool(TDateRange&)>& choose) {
    if (!choose || !choose(range_)) return false;
    Refresh();
    return true;
}

void THistEventServer::NextPeriod() {
    range_.NextPeriod();
    Reload();
}

void THistEventServer::PriorPeriod() {
    range_.PriorPeriod();
    Reload();
}

void THistEventServer::GotoArchiveStart() {
    range_.MoveTo(-1, ToLocal(archiveInfo_.startTime));
    Reload();
}

void THistEventServer::GotoArchiveEnd() {
    range_.MoveTo(+1, ToLocal(archiveInfo_.endTime));
    Reload();
}

std::string THistEventServer::GetNodeName(std::int32_t nodeIndex) const {
    const CachedName* const node = CachedAt(nodes_, nodeIndex);
    return node ? node->name : "(Узел удален)"_cp;
}

std::int32_t THistEventServer::GetNodeIndex(std::int32_t nodeId) const {
    return nodeHash_.ValueOf(nodeId);
}

std::string THistEventServer::GetPointFormat(std::int32_t pointIndex) const {
    const CachedPoint* const point = CachedAt(points_, pointIndex);
    return point ? point->format : std::string{};
}

std::string THistEventServer::GetPointUnits(std::int32_t pointIndex) const {
    const CachedPoint* const point = CachedAt(points_, pointIndex);
    return point ? point->units : std::string{};
}

std::string THistEventServer::GetPointName(std::int32_t pointIndex) const {
    const CachedPoint* const point = CachedAt(points_, pointIndex);
    return point ? point->pointName : "(Точка удалена)"_cp;
}

std::int32_t THistEventServer::GetPointIndex(std::int32_t pointId) const {
    return pointHash_.ValueOf(pointId);
}

std::string THistEventServer::GetSeverityName(std::int32_t severity) const {
    return std::string{ShmGetSeverityName(severity, reader_->Severities())};
}

std::string THistEventServer::GetStatusText(std::uint32_t status) const {
    return StatusBitsToStr(PointStatusWord{status}, reader_->StatusBits());
}

std::string THistEventServer::GetUserName(std::int32_t userIndex) const {
    const CachedName* const user = CachedAt(users_, userIndex);
    return user ? user->name : "(Пользователь удален)"_cp;
}

std::int32_t THistEventServer::GetUserIndex(std::int32_t userId) const {
    return userHash_.ValueOf(userId);
}

void THistEventServer::HandleError(const std::exception& /*error*/) {}

void THistEventServer::Notify(ArchiveRequestKind kind) {
    if (const RequestEvent handler = OnNotify) handler(*this, static_cast<int>(kind));
}

void THistEventServer::UpdateArchiveBounds() {
    range_.SetArchiveBounds(ToLocal(archiveInfo_.startTime), ToLocal(archiveInfo_.endTime));
}

void THistEventServer::RequestStarted(ArchiveRequestKind kind) {
    if (const RequestEvent handler = OnState) handler(*this, static_cast<int>(kind));
}

void THistEventServer::ReadFailed(const std::exception& error) {
    HandleError(error);
}

void THistEventServer::ProjectNameRead() {
    Notify(ArchiveRequestKind::ProjectName);
}

void THistEventServer::ArchiveLocated() {
    Notify(ArchiveRequestKind::ArchiveLocation);
}

void THistEventServer::TimeZoneRead(const TzRecord& zone) {
    const bool changed = !(zone == TimeZone());
    SetTimeZone(zone);
    range_.SetTimeZone(zone);
    UpdateArchiveBounds();
    Notify(ArchiveRequestKind::TimeZone);
    if (!changed) return;
    // The range was taken in the computer's zone until now: its "now" and its UTC window move with the zone.
    range_.Refresh();
    Reload();
}

void THistEventServer::StatusBitsRead(std::span<const StatusBitRecord> /*bits*/) {
    Notify(ArchiveRequestKind::StatusBits);
}

void THistEventServer::SeveritiesRead(std::span<const SeverityRecord> /*severities*/) {
    Notify(ArchiveRequestKind::Severities);
}

void THistEventServer::CursorRead(const ArchiveCursor& cursor) {
    archiveInfo_ = cursor;
    UpdateArchiveBounds();
}

void THistEventServer::TableRead(ArchiveRequestKind kind, TClientDataSet* rows) {
    if (rows == nullptr) return;
    switch (kind) {
        case ArchiveRequestKind::Points: TakePoints(*rows); break;
        case ArchiveRequestKind::Nodes: TakeNames(*rows, "NODE_ID", "NODE_NAME", nodes_, nodeHash_); break;
        case ArchiveRequestKind::Users: TakeNames(*rows, "USER_ID", "USER_NAME", users_, userHash_); break;
        default: return;
    }
    Notify(kind);
}

void THistEventServer::TakePoints(TClientDataSet& rows) {
    points_.Clear();
    pointHash_.Clear();
    points_.Add({});
    pointHash_.Add(0, 0);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const std::int32_t id = IntegerOf(rows, "POINT_ID");
        pointHash_.Add(id, points_.Add({.pointId = id,
                                        .pointName = rows.FieldByName("POINT_NAME").AsString(),
                                        .format = rows.FieldByName("EU_FORMAT").AsString(),
                                        .units = rows.FieldByName("EU_UNITS").AsString()}));
    }
}

void THistEventServer::TakeNames(TClientDataSet& rows, std::string_view idField, std::string_view nameField,
                                 TNodeCache& cache, TIntegerHash& hash) {
    cache.Clear();
    hash.Clear();
    cache.Add({});
    hash.Add(0, 0);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const std::int32_t id = IntegerOf(rows, idField);
        hash.Add(id, cache.Add({.id = id, .name = rows.FieldByName(nameField).AsString()}));
    }
}

void THistEventServer::EventStage(ReadStage stage) {
    TEventList& events = Events();
    events.BeginUpdate();
    switch (stage) {
        case ReadStage::Started:
            // A new load: what went wrong with the last one no longer applies.
            loadState_ = EventLoadState::Complete;
            events.Clear();
            break;
        case ReadStage::Finished: break;  // an error of this load stays
        case ReadStage::Failed: loadState_ = EventLoadState::Failed; break;
    }
    events.EndUpdate();
    Notify(ArchiveRequestKind::PointValues);
}

ReadAnswer THistEventServer::EventSlice(const ArchiveSlice& slice) {
    const WaitCursor busy;
    TEventList& events = Events();
    ReadAnswer answer = ReadAnswer::GoOn;
    events.BeginUpdate();
    try {
        TakeRows(slice.rows);
        Notify(ArchiveRequestKind::PointValues);
    } catch (const std::bad_alloc&) {
        loadState_ = EventLoadState::OutOfMemory;
        answer = ReadAnswer::Stop;
    } catch (const std::exception&) {
        loadState_ = EventLoadState::Failed;
        answer = ReadAnswer::Stop;
    }
    events.EndUpdate();
    return answer;
}

void THistEventServer::TakeRows(TClientDataSet& rows) {
    const double from = ToUtc(range_.StartTime());
    const double to = ToUtc(range_.EndTime());
    TEventList& events = Events();
    events.SetCapacity(static_cast<std::size_t>(events.Count() + rows.RecordCount()));
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const double time = FloatOf(rows, "TIME_STAMP");
        if (time >= to) break;
        const std::int32_t pointId = IntegerOf(rows, "POINT_ID");
        if (time < from || pointId == 0) continue;
        TEventRecord record{};
        record.time = time;
        record.changeMask = FlagSet<EventChangeMask>{static_cast<std::uint32_t>(IntegerOf(rows, "CHANGE_MASK"))};
        record.state = FlagSet<EventState>{static_cast<std::uint32_t>(IntegerOf(rows, "EVENT_STATE"))};
        record.severity = IntegerOf(rows, "SEVERITY");
        record.text = TrimRight(rows.FieldByName("MSG_TEXT").AsString());
        record.eventType = static_cast<EventType>(IntegerOf(rows, "EVENT_TYPE"));
        record.conditionType = static_cast<ConditionType>(IntegerOf(rows, "CONDITION_TYPE"));
        record.conditionNo = IntegerOf(rows, "CONDITION_ID");
        record.limitValue = FloatOf(rows, "LIMIT_VALUE");
        record.valueType = static_cast<TBasicType>(IntegerOf(rows, "DA_TYPE"));
        record.pointNo = GetPointIndex(pointId);
        record.pointStatus = PointStatusWord{static_cast<std::uint32_t>(IntegerOf(rows, "STATUS"))};
        record.pointValue = FloatOf(rows, "N_VALUE");
        record.ackCookie = IntegerOf(rows, "ACK_COOKIE");
        record.ackUserNo = GetUserIndex(IntegerOf(rows, "ACK_USER_ID"));
        record.activeTime = FloatOf(rows, "ACTIVE_TIME");
        events.Add(GetNodeIndex(IntegerOf(rows, "NODE_ID")), 0, record);
    }
}

}  // namespace velmora
