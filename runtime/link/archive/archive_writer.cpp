#include "runtime/link/archive/archive_writer.h"

#include <cmath>
#include <mutex>

#include "core/format/formats.h"
#include "core/log/log.h"
#include "core/queues/link_packing.h"
#include "runtime/link/archive/archive_records.h"

namespace velmora {
namespace {

// Times up to these stand for "none yet".
constexpr double kNoTime = 1;
constexpr double kNoPacketTime = 2;

std::string TimeText(double utc) {
    return FmtDateTimeToStr("dd/mm/yyyy hh:mm:ss.zzz", utc);
}

bool IsAnotherDay(double before, double now) {
    return before > kNoTime && std::trunc(before) != std::trunc(now);
}

struct CheckedNumber {
    double number = 0;
    std::string_view name;
};

bool AllFinite(std::string_view what, int index, double time, std::initializer_list<CheckedNumber> numbers) {
    for (const auto& [number, name] : numbers) {
        if (std::isfinite(number)) continue;
        LogPrintf(kLogError, "Error writing %s %d at %s (UTC) to the archive: '%f' - invalid %s\n", what, index,
                  TimeText(time), number, name);
        return false;
    }
    return true;
}

// What points and events share: the file to which records are appended. The derived class closes it in its destructor.
class HistoryArchive : public ArchiveWriter {
public:
    void SetLimits(const ArchiveLimits& limits) final {
        const std::scoped_lock lock{mutex_};
        history_.SetLimits(limits);
    }

    void WriteOwn(ByteView packet) final {
        auto header = ByteReader{packet}.Read<LinkPacketHeader>();
        header.node = tables_.header->nodeNo;
        const std::scoped_lock lock{mutex_};
        BeforeOwnPacket(lastOwnPacket_.time, header.time);
        lastOwnPacket_ = header;
        WritePacket(packet, header, Origin::Own);
    }

    void WritePeers(ByteView packet) final {
        const std::scoped_lock lock{mutex_};
        WritePacket(packet, ByteReader{packet}.Read<LinkPacketHeader>(), Origin::Peers);
    }

    // A request hands the loader the current values before the history; every other reason the other way round.
    void Close(CloseReason reason) final {
        const std::scoped_lock lock{mutex_};
        const bool currentFirst = reason == CloseReason::Request;
        if (currentFirst) CloseCurrent(reason);
        CloseHistory(reason);
        if (!currentFirst) CloseCurrent(reason);
    }

    void Dump() const final {
        const std::scoped_lock lock{mutex_};
        history_.Dump();
        DumpCurrent();
    }

protected:
    enum class Origin { Own, Peers };

    HistoryArchive(const TablePointers& tables, const DataFileKind& kind, std::size_t recordSize)
        : tables_{tables}, history_{tables, kind, recordSize, ArchiveFile::Placement::Appended} {}

    const TablePointers& Tables() const { return tables_; }

    void Append(std::span<const char> record, double time) {
        if (IsAnotherDay(history_.LastRecordTime(), time)) CloseHistory(CloseReason::NewDay);
        CloseIfExpired();
        history_.SetLastRecordTime(time);
        if (history_.IsOpen() || history_.Open()) history_.Write(history_.Records(), record);
    }

private:
    virtual void WriteRecords(ByteView packet, const LinkPacketHeader& header, Origin origin) = 0;
    virtual std::vector<char> ClosingRecord(const LinkPacketHeader& lastOwnPacket) const = 0;
    virtual void BeforeOwnPacket(double /*lastTime*/, double /*time*/) {}
    virtual void CloseCurrent(CloseReason /*reason*/) {}
    virtual void DumpCurrent() const {}

    void WritePacket(ByteView packet, const LinkPacketHeader& header, Origin origin) {
        CloseIfExpired();
        WriteRecords(packet, header, origin);
        history_.Flush();
    }

    void CloseIfExpired() {
        if (const std::optional<CloseReason> expiry = history_.Expiry()) CloseHistory(*expiry);
    }

    void CloseHistory(CloseReason reason) {
        if (!history_.IsOpen()) return;
        if (lastOwnPacket_.time > kNoPacketTime) history_.Write(history_.Records(), ClosingRecord(lastOwnPacket_));
        history_.SetLastRecordTime(0);
        history_.Close(reason);
    }

    const TablePointers& tables_;
    mutable std::mutex mutex_;
    ArchiveFile history_;
    LinkPacketHeader lastOwnPacket_;
};

class PointArchive final : public HistoryArchive {
public:
    explicit PointArchive(const TablePointers& tables)
        : HistoryArchive{tables, kPointFile, sizeof(PointArchiveRecord)},
          current_{tables, kCurrentFile, sizeof(PointArchiveRecord), ArchiveFile::Placement::ByNumber} {}
    ~PointArchive() override { Close(CloseReason::ProgramStop); }

private:
    void WriteRecords(ByteView packet, const LinkPacketHeader& header, Origin origin) override {
        bool triedToOpen = false;  // on a full disk, filling the file anew for every record would stall the link
        ForEachPackedPoint(packet, [&](int pointNo, const PointRuntime& point) {
            if (origin == Origin::Own && IsAnotherNodes(pointNo)) return;
            if (!IsArchived(pointNo, point) || !IsSound(pointNo, point, header)) return;
            const PointArchiveRecord record = FormatArchiveRecord(Tables(), pointNo, point, header);
            Append(record, point.time);
            current_.SetLastRecordTime(point.time);
            if (!current_.IsOpen() && !std::exchange(triedToOpen, true)) current_.Open(VacantRecords());
            if (current_.IsOpen()) current_.Write(pointNo, record);
        });
        current_.Flush();
    }

    bool IsArchived(int pointNo, const PointRuntime& point) const {
        if (pointNo < 0 || pointNo >= std::ssize(Tables().points)) return false;
        return Tables().points[pointNo].flags.Has(PointFlags::Archive) || point.status.Has(PointStatus::Archive);
    }

    // This node queues another node's point only for what the link did to it: the mark of a break, and its end. The
    // owner's own values of the break come after it, and history holds those alone.
    bool IsAnotherNodes(int pointNo) const {
        if (pointNo <= 0 || pointNo >= std::ssize(Tables().points)) return false;
        const int owner = Tables().points[pointNo].nodeNo;
        return owner != 0 && owner != Tables().header->nodeNo;
    }

    static bool IsSound(int pointNo, const PointRuntime& point, const LinkPacketHeader& header) {
        return AllFinite(
            "point", pointNo, point.time,
            {{point.value, "point value"}, {point.time, "point timestamp"}, {header.time, "packet timestamp"}});
    }

    std::vector<char> VacantRecords() const {
        std::vector<char> records;
        records.reserve(Tables().points.size() * sizeof(PointArchiveRecord));
        for (int pointNo = 0; pointNo < std::ssize(Tables().points); ++pointNo) {
            const PointArchiveRecord record = FormatVacantRecord(pointNo);
            records.insert(records.end(), record.begin(), record.end());
        }
        return records;
    }

    std::vector<char> ClosingRecord(const LinkPacketHeader& last) const override {
        const PointRuntime node{.time = last.time, .status = PointStatusWord{last.flags}};
        const PointArchiveRecord record = FormatArchiveRecord(Tables(), 0, node, last);
        return {record.begin(), record.end()};
    }

    void BeforeOwnPacket(double lastTime, double time) override {
        if (!IsAnotherDay(lastTime, time)) return;
        LogPrintf(kLogRuntime, "ARCHIVE: New day, current time %s, prev day %s\n", TimeText(time), TimeText(lastTime));
        current_.Close(CloseReason::NewDay);
    }

    void CloseCurrent(CloseReason reason) override { current_.Close(reason); }
    void DumpCurrent() const override { current_.Dump(); }

    ArchiveFile current_;
};

class EventArchive final : public HistoryArchive {
public:
    explicit EventArchive(const TablePointers& tables)
        : HistoryArchive{tables, kEventFile, sizeof(EventArchiveRecord)} {}
    ~EventArchive() override { Close(CloseReason::ProgramStop); }

private:
    void WriteRecords(ByteView packet, const LinkPacketHeader& header, Origin /*origin*/) override {
        ForEachPackedEvent(packet, [&](int eventNo, const EventRuntime& event) {
            if (!IsArchived(eventNo, event) || !IsSound(eventNo, event, header)) return;
            Append(FormatArchiveRecord(Tables(), eventNo, event, header), event.time);
        });
    }

    bool IsArchived(int eventNo, const EventRuntime& event) const {
        if (eventNo < 0 || eventNo >= std::ssize(Tables().events)) return false;
        return eventNo == 0 || Tables().events[eventNo].flags.Has(EventFlags::Archive) ||
               event.pointStatus.Has(PointStatus::Archive);
    }

    static bool IsSound(int eventNo, const EventRuntime& event, const LinkPacketHeader& header) {
        return AllFinite("event", eventNo, event.time,
                         {{event.pointValue, "point value"},
                          {event.limitValue, "limit value"},
                          {event.time, "event timestamp"},
                          {event.activeTime, "event active time"},
                          {header.time, "packet timestamp"}});
    }

    std::vector<char> ClosingRecord(const LinkPacketHeader& last) const override {
        EventRuntime node;
        node.time = last.time;
        node.pointStatus = PointStatusWord{last.flags};
        const EventArchiveRecord record = FormatArchiveRecord(Tables(), 0, node, last);
        return {record.begin(), record.end()};
    }
};

}  // namespace

std::unique_ptr<ArchiveWriter> MakePointArchive(const TablePointers& tables) {
    return std::make_unique<PointArchive>(tables);
}

std::unique_ptr<ArchiveWriter> MakeEventArchive(const TablePointers& tables) {
    return std::make_unique<EventArchive>(tables);
}

}  // namespace velmora
