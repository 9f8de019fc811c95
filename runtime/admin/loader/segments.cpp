#include "runtime/admin/loader/segments.h"

#include "core/shm/blob_area.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

void LogSizes(const SegmentHeader& header) {
    const TablePointers none;
    ForEachConfigTable(header, none, [](TableFlags table, int capacity, auto, ConfIndexTable) {
        LogPrintf(kLogRuntime, "Count %s: %d\n", ConfTable(table).displayName, capacity - 1);
    });
    const ConfLimits limits = LimitsOf(header);
    for (const ConfTableDesc& table : kConfTables) {
        if (!table.HasBlobs()) continue;
        LogPrintf(kLogRuntime, "Blobs %s: %d bytes\n", table.displayName, limits[table.Number()].blobAreaSize);
    }
}

bool InitBlobArea(const ConfTableView& table, std::string_view segmentName, const ConfLimits& limits) {
    const auto size = static_cast<int>(limits[table.desc.Number()].blobAreaSize);
    return BmInit(table.blobs, size, table.Capacity()) == 0 ||
           LogFailure(kLogFatal, "Unable to init %s %s blobs. Error code %d. %s.\n", segmentName,
                      table.desc.displayName);
}

int ListTableChanges(const ConfTableView& conf, const ConfTableView& work, bool everySlot) {
    std::ranges::fill(conf.changes, 0);
    if (!everySlot && conf.Idno() == work.Idno()) return 0;

    std::size_t count = 0;
    for (int number = 1; number < conf.Capacity(); ++number) {
        if (everySlot || conf.Key(number).idno != work.Key(number).idno) conf.changes[count++] = number;
    }
    return static_cast<int>(count);
}

}  // namespace

bool LoaderSegments::Segment::Bind() {
    return ShmGetPointers(*reinterpret_cast<SegmentHeader*>(section.data), tables) != nullptr;
}

bool LoaderSegments::Open() {
    if (!OpenAll()) Close();
    return IsAttached();
}

bool LoaderSegments::OpenAll() {
    LogPrint(kLogInfo, "Opening Conf SHM\n");
    if (IpcOpenShm(ObjectName(kConfObject), 0, conf_.section) < 0 || !conf_.Bind()) return false;
    LogPrint(kLogInfo, "Opening Work SHM\n");
    if (IpcOpenShm(ObjectName(kWorkObject), 0, work_.section) < 0 || !work_.Bind())
        return LogFailure(kLogFatal, "Unable to open Work SHM. Error code %d. %s.\n");
    LogPrint(kLogInfo, "Opening Dboper SHM\n");
    return DboperOpen(DboperType::Shm, ObjectName(kDboperObject), retention_) == 0 ||
           LogFailure(kLogFatal, "Unable to open Dboper SHM. Error code %d. %s.\n");
}

bool LoaderSegments::Create(const ConfLimits& limits) {
    LogPrint(kLogRuntime, "Creating and initializing shared memory\n");
    if (!CreateAll(limits)) Close();
    return IsAttached();
}

bool LoaderSegments::CreateAll(const ConfLimits& limits) {
    const SegmentHeader confHeader = MakeSegmentHeader(limits, SegmentType::Conf);
    LogSizes(confHeader);
    if (!CreateSegment("Conf", kConfObject, confHeader, conf_)) return false;
    if (!CreateSegment("Work", kWorkObject, MakeSegmentHeader(limits, SegmentType::Work), work_)) return false;

    LogPrint(kLogInfo, "Creating Dboper SHM\n");
    if (DboperCreate(DboperType::Shm, ObjectName(kDboperObject), confHeader.capacity.points, retention_) < 0) {
        return LogFailure(kLogFatal, "Unable to create Dboper SHM. Error code %d. %s.\n");
    }
    if (!InitBlobAreas(limits)) return false;

    root_.workSize = work_.section.size;
    root_.confSize = conf_.section.size;
    root_.flags.Set(RootEntryFlags::Ready);
    return true;
}

bool LoaderSegments::CreateSegment(std::string_view title, std::string_view object, const SegmentHeader& header,
                                   Segment& segment) {
    const int size = ShmGetSize(header);
    LogPrintf(kLogInfo, "Creating %s SHM\n", title);
    LogPrintf(kLogRuntime, "%s SHM: %d bytes\n", title, size);
    const int result = IpcCreateShm(ObjectName(object), size, 0, segment.section);
    if (result == kIpcExisted) _winseterrno(kEEXIST);
    if (result != kIpcCreated) return LogFailure(kLogFatal, "Unable to create %s SHM. Error code %d. %s.\n", title);

    *reinterpret_cast<SegmentHeader*>(segment.section.data) = header;
    return segment.Bind();
}

bool LoaderSegments::InitBlobAreas(const ConfLimits& limits) const {
    return std::ranges::all_of(kConfTables, [&](const ConfTableDesc& table) {
        if (!table.HasBlobs()) return true;
        LogPrintf(kLogInfo, "Initializing %s blobs\n", table.displayName);
        return InitBlobArea({conf_.tables, table}, "CFG", limits) && InitBlobArea({work_.tables, table}, "SHM", limits);
    });
}

void LoaderSegments::Close() {
    conf_ = {};
    work_ = {};
    DboperClose(retention_);
}

void LoaderSegments::ListChanges(bool everySlot) const {
    SegmentHeader& header = *conf_.tables.header;
    FlagSet<TableFlags> changed;
    for (const ConfTableDesc& table : kConfTables) {
        const int count = ListTableChanges({conf_.tables, table}, {work_.tables, table}, everySlot);
        LogPrintf(kLogRuntime, "Loaded %d records to CFG %s table\n", count, table.displayName);
        changed.Set(table.flag, count > 0);
    }
    changed.Set(TableFlags::TimeZone, header.timeZone.View() != work_.tables.header->timeZone.View());
    header.lastApplyTables = changed;
    LogPrintf(kLogRuntime, "Loaded Time Zone is \"%s\"\n", header.timeZone);
    LogPrintf(kLogRuntime, "Configuration is loaded, changed tables 0x%04X\n", changed.Bits());
}

}  // namespace velmora
