#include "desktop/common/client/archive/archive_reader.h"

#include <algorithm>
#include <cmath>

#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr std::string_view kLeastServerVersion = "4.0.7.305";
constexpr std::string_view kLeastProjectVersion = "4.0.33";
constexpr std::string_view kLeastArchiveVersion = "4.0.1";
constexpr std::int32_t kEventCursorId = 2;
constexpr std::int32_t kPointCursorId = 3;
constexpr std::size_t kMaxKeptRows = 34;  // of status bits and of severities

// Keeps a data set open until the end of the scope.
auto Opened(TDataSet& rows) {
    rows.Open();
    return ScopeExit{[&rows] { RunIgnoringExceptions([&] { rows.Close(); }); }};
}

std::int32_t IntegerOf(const TDataSet& rows, std::string_view field) {
    return rows.FieldByName(field).AsInteger();
}

std::string TextOf(const TDataSet& rows, std::string_view field) {
    return rows.FieldByName(field).AsString();
}

StatusBitRecord StatusBitOf(const TDataSet& rows) {
    StatusBitRecord bit;
    bit.bitNo = IntegerOf(rows, "BIT_NO");
    bit.bitMask = PointStatusWord{static_cast<std::uint32_t>(IntegerOf(rows, "BIT_MASK"))};
    bit.bitName = TextOf(rows, "BIT_NAME");
    bit.shortName = TextOf(rows, "SHORT_NAME");
    bit.color = IntegerOf(rows, "COLOR");
    bit.priority = IntegerOf(rows, "PRIORITY");
    bit.flags.Set(StatusBitFlags::Message, IntegerOf(rows, "F_MESSAGE") != 0);
    return bit;
}

SeverityRecord SeverityOf(const TDataSet& rows) {
    return {.severity = IntegerOf(rows, "SEVERITY"),
            .severityName = TextOf(rows, "SEVERITY_NAME"),
            .backColor = IntegerOf(rows, "BACK_COLOR"),
            .textColor = IntegerOf(rows, "TEXT_COLOR"),
            .soundNo = IntegerOf(rows, "SOUND_ID")};
}

ArchiveCursor CursorOf(const TDataSet& rows) {
    return {.storeDepth = IntegerOf(rows, "STORE_DEPTH"),
            .storeUnit = IntegerOf(rows, "STORE_UNIT"),
            .startTime = rows.FieldByName("START_TIME").AsFloat(),
            .endTime = rows.FieldByName("END_TIME").AsFloat(),
            .lastUpdate = rows.FieldByName("LAST_UPDATE").AsFloat()};
}

template <class Item>
std::vector<Item> ReadFirstRows(TDataSet& rows, Item (*convert)(const TDataSet&)) {
    const auto open = Opened(rows);
    std::vector<Item> items;
    for (; !rows.Eof() && items.size() < kMaxKeptRows; rows.Next()) items.push_back(convert(rows));
    return items;
}

void RequireConnection(bool ready) {
    if (!ready) throw Exception{"Нет соединения с сервером проектов"_cp};
}

}  // namespace

TzRecord SystemTimeZone() {
    TzRecord zone;
    TzGetSystemTimeZone(zone);
    return zone;
}

ArchiveSource ReaderChannel::Source() {
    const std::lock_guard lock{sourceMutex};
    return source;
}

void ReaderChannel::ChangeSource(const std::function<void(ArchiveSource&)>& change) {
    const std::lock_guard lock{sourceMutex};
    change(source);
}

RemoteOptions ArchiveReader::ConnectionOptions() const {
    return {.stop = channel_->stop.Fd(), .callbacks = ownCallbacks_, .onLost = {}};
}

void ArchiveReader::Run() {
    TUpdateQueue& queue = channel_->queue;
    while (!channel_->stop.IsSet()) {
        if (WaitFor(queue.Fd(), {channel_->options.idleTime, channel_->stop.Fd()}) != IoStatus::Ok) {
            DisconnectAll();
            continue;
        }
        const ArchiveRequest request = queue.Pop();
        if (request.kind == ArchiveRequestKind::None) continue;
        ownCallbacks_->RunPending();
        Deliver([&](ArchiveReceiver& owner) { owner.RequestStarted(request.kind); });
        try {
            Perform(request);
        } catch (const std::exception& error) {
            Report(error);
        }
        if (queue.Empty()) Deliver([](ArchiveReceiver& owner) { owner.RequestStarted(ArchiveRequestKind::None); });
    }
}

void ArchiveReader::Perform(const ArchiveRequest& request) {
    using enum ArchiveRequestKind;
    switch (request.kind) {
        case None:
        case Cancel: return;
        case Disconnect: return DisconnectAll();
        case ProjectName: return ReadProjectName();
        case PointCursor: return ReadCursor(kPointCursorId);
        case EventCursor: return ReadCursor(kEventCursorId);
        case PointValues: return ReadPointValues(request);
        case Events: return ReadEvents(request);
        default: return ReadProject(request.kind);
    }
}

void ArchiveReader::ReadProject(ArchiveRequestKind kind) {
    using enum ArchiveRequestKind;
    if (!ProjectReady()) return;
    switch (kind) {
        case TimeZone: return ReadTimeZone();
        case StatusBits: return ReadStatusBits();
        case Severities: return ReadSeverities();
        case ArchiveLocation: return LocateArchive();
        case Points: return PassTable(kind, points_);
        case Nodes: return PassTable(kind, nodes_);
        case Users: return PassTable(kind, users_);
        default: return;
    }
}

void ArchiveReader::DisconnectAll() {
    project_.CloseProject();
    project_.Disconnect();
    archive_.CloseArchive();
    archive_.Disconnect();
    projectFailed_ = false;
    archiveFailed_ = false;
}

bool ArchiveReader::ProjectReady() {
    return Ready(project_, projectFailed_, [this] {
        const ArchiveSource source = channel_->Source();
        project_.SetServerHost(source.serverName);
        project_.ProjectGUID = source.projectGuid;
        project_.OpenProject(kLeastProjectVersion, kLeastServerVersion);
    });
}

bool ArchiveReader::ArchiveReady() {
    return Ready(archive_, archiveFailed_, [this] {
        const ArchiveSource source = channel_->Source();
        archive_.SetServerHost(source.archiveServerName.value_or(source.serverName));
        archive_.ProjectGUID = source.projectGuid;
        archive_.ArchiveGUID = source.archiveGuid;
        archive_.ArchiveName = source.archiveName;
        archive_.DriverName = source.driverName;
        archive_.DatabaseName = source.databaseName;
        archive_.Params = source.params;
        archive_.OpenArchive(kLeastArchiveVersion, kLeastServerVersion);
    });
}

bool ArchiveReader::Ready(TVelClientDataModule& module, bool& failed, const std::function<void()>& open) {
    if (failed) return false;
    try {
        open();
    } catch (const std::exception& error) {
        failed = true;
        Report(error);
    }
    return module.IsConnected();
}

// The owner sets `stop` on the thread that runs the call, so a call that is let through finds this frame alive.
void ArchiveReader::Deliver(const std::function<void(ArchiveReceiver&)>& call) {
    if (channel_->stop.IsSet()) return;
    channel_->options.callbacks->Post([weak = std::weak_ptr{channel_}, &call] {
        const auto channel = weak.lock();
        if (!channel || channel->stop.IsSet()) return;
        RunHandlingExceptions([&] { call(channel->receiver); });
        channel->delivered.Set();
    });
    WaitFor(channel_->delivered.Fd(), {kForever, channel_->stop.Fd()});
    channel_->delivered.Take();
}

ReadAnswer ArchiveReader::Ask(const std::function<ReadAnswer(ArchiveReceiver&)>& call) {
    ReadAnswer answer = ReadAnswer::GoOn;
    Deliver([&](ArchiveReceiver& owner) { answer = call(owner); });
    return channel_->stop.IsSet() ? ReadAnswer::Stop : answer;
}

void ArchiveReader::Report(const std::exception& error) {
    Deliver([&](ArchiveReceiver& owner) { owner.ReadFailed(error); });
}

void ArchiveReader::ReadProjectName() {
    RequireConnection(ProjectReady());
    TStringList info;
    info.SetCommaText(project_.GetProjectListIntf()->GetProjectInfo(project_.ProjectGUID));
    channel_->ChangeSource([&](ArchiveSource& source) { source.projectName = info.Value("ProjectName"); });
    Deliver(&ArchiveReceiver::ProjectNameRead);
}

void ArchiveReader::ReadTimeZone() {
    std::optional<TzRecord> zone;
    RunIgnoringExceptions([&] {
        const auto open = Opened(timeZone_);
        zone = TzStrToTimeZone(TextOf(timeZone_, "POSIX_TZ"));
    });
    if (!zone) zone = SystemTimeZone();
    Deliver([&](ArchiveReceiver& owner) { owner.TimeZoneRead(channel_->timeZone = *zone); });
}

void ArchiveReader::ReadStatusBits() {
    const auto bits = ReadFirstRows(statusBits_, StatusBitOf);
    Deliver([&](ArchiveReceiver& owner) { owner.StatusBitsRead(channel_->statusBits = bits); });
}

void ArchiveReader::ReadSeverities() {
    const auto severities = ReadFirstRows(severities_, SeverityOf);
    Deliver([&](ArchiveReceiver& owner) { owner.SeveritiesRead(channel_->severities = severities); });
}

void ArchiveReader::LocateArchive() {
    const ArchiveSource wanted = channel_->Source();
    const auto nodesOpen = Opened(nodes_);
    if (!nodes_.Locate("NODE_ID", wanted.nodeId)) throw Exception{Format("Узел %d не существует"_cp, wanted.nodeId)};
    channel_->ChangeSource([&](ArchiveSource& source) {
        source.archiveServerName = TextOf(nodes_, "TCP_A1");
        source.nodeName = TextOf(nodes_, "NODE_NAME");
    });

    const auto archivesOpen = Opened(archives_);
    if (!archives_.Locate("ARCHIVE_GUID", wanted.archiveGuid)) {
        throw Exception{Format("Архив %s не существует"_cp, wanted.archiveGuid)};
    }
    channel_->ChangeSource([&](ArchiveSource& source) {
        source.archiveName = TextOf(archives_, "ARCHIVE_NAME");
        source.driverName = TextOf(archives_, "DRIVER_NAME");
        source.databaseName = TextOf(archives_, "DATABASE_NAME");
        source.params = TextOf(archives_, "PARAMS");
    });
    Deliver(&ArchiveReceiver::ArchiveLocated);
}

void ArchiveReader::PassTable(ArchiveRequestKind kind, TClientDataSet& table) {
    try {
        const auto open = Opened(table);
        Deliver([&](ArchiveReceiver& owner) { owner.TableRead(kind, &table); });
    } catch (const std::exception&) {
        Deliver([&](ArchiveReceiver& owner) { owner.TableRead(kind, nullptr); });
        throw;
    }
}

void ArchiveReader::ReadCursor(std::int32_t cursorId) {
    if (!ArchiveReady()) return;
    ArchiveCursor cursor;
    RunIgnoringExceptions([&] {
        const auto open = Opened(cursors_);
        if (cursors_.Locate("CURSOR_ID", cursorId)) cursor = CursorOf(cursors_);
    });
    Deliver([&](ArchiveReceiver& owner) { owner.CursorRead(cursor); });
}

void ArchiveReader::ReadPointValues(const ArchiveRequest& request) {
    const auto tell = [&](ReadStage stage) {
        return Ask([&](ArchiveReceiver& owner) { return owner.PointStage(request.key, stage); });
    };
    const auto pass = [&](const ArchiveSlice& slice) {
        return Ask([&](ArchiveReceiver& owner) { return owner.PointSlice(request.key, slice); });
    };
    try {
        RequireConnection(ArchiveReady());
        if (tell(ReadStage::Started) == ReadAnswer::Stop) return;
        values_.Request.params.Set("POINT_ID", request.key);
        if (ReadSlices(values_, request, pass)) tell(ReadStage::Finished);
    } catch (const std::exception&) {
        tell(ReadStage::Failed);
        throw;
    }
}

void ArchiveReader::ReadEvents(const ArchiveRequest& request) {
    const auto tell = [&](ReadStage stage) { Deliver([&](ArchiveReceiver& owner) { owner.EventStage(stage); }); };
    const auto pass = [&](const ArchiveSlice& slice) {
        return Ask([&](ArchiveReceiver& owner) { return owner.EventSlice(slice); });
    };
    try {
        RequireConnection(ArchiveReady());
        tell(ReadStage::Started);
        if (ReadSlices(events_, request, pass)) tell(ReadStage::Finished);
    } catch (const std::exception&) {
        tell(ReadStage::Failed);
        throw;
    }
}

bool ArchiveReader::ReadSlices(TClientDataSet& rows, const ArchiveRequest& request, const SliceHandler& handle) {
    const double end = DtTzTimeToUtcTime(request.end, channel_->timeZone);
    ArchiveSlice slice{
        .rows = rows, .start = DtTzTimeToUtcTime(request.start, channel_->timeZone), .end = 0, .number = 0};
    for (; slice.start < end; slice.start = slice.end) {
        if (Cancelled()) return false;
        slice.end = std::min(std::floor(slice.start) + 1, end);
        rows.Request.params.Set("START_DATE", slice.start);
        rows.Request.params.Set("END_DATE", slice.end);
        const auto open = Opened(rows);
        if (Cancelled()) return false;
        if (rows.IsEmpty()) continue;
        ++slice.number;
        if (handle(slice) == ReadAnswer::Stop) return false;
        Pause({channel_->options.slicePause, channel_->stop.Fd()});
    }
    return true;
}

bool ArchiveReader::Cancelled() const {
    return channel_->stop.IsSet() || channel_->queue.HasKind(ArchiveRequestKind::Cancel);
}

}  // namespace velmora
