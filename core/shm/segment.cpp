#include "core/shm/segment.h"

#include <algorithm>

#include "core/errors/errors.h"
#include "core/shm/layout_cursor.h"

namespace velmora {
namespace {

template <class Record>
void PlaceTable(LayoutCursor& cursor, bool present, int capacity, std::span<Record>& table) {
    table = cursor.TakeArray<Record>(present ? capacity : 0);
}

void PlaceBlobAreas(LayoutCursor& cursor, const SegmentHeader& header, TablePointers& tables) {
    const auto take = [&](TableFlags table, int size) {
        return reinterpret_cast<BmArea*>(cursor.TakeArray<std::byte>(header.blobTables.Has(table) ? size : 0).data());
    };
    tables.programBlobs = take(TableFlags::Programs, header.programBlobSize);
    tables.schemeBlobs = take(TableFlags::Schemes, header.schemeBlobSize);
    tables.mediaBlobs = take(TableFlags::Media, header.mediaBlobSize);
}

void PlaceRuntimeTables(LayoutCursor& cursor, const SegmentHeader& header, TablePointers& tables) {
    const FlagSet<TableFlags> present = header.varTables;
    tables.diagnostic = cursor.Take<NodeDiagnostic>();
    PlaceTable(cursor, present.Has(TableFlags::Tasks), header.capacity.tasks, tables.taskRuntime);
    PlaceTable(cursor, present.Has(TableFlags::Points), header.capacity.points, tables.pointRuntime);
    PlaceTable(cursor, present.Has(TableFlags::Programs), header.capacity.programs, tables.programRuntime);
    PlaceTable(cursor, present.Has(TableFlags::Events), header.capacity.events, tables.eventRuntime);
}

TablePointers LayOut(LayoutCursor& cursor, const SegmentHeader& header) {
    TablePointers tables;
    tables.header = cursor.Take<SegmentHeader>();
    ForEachConfigTable(header, tables, [&](TableFlags table, int capacity, auto& records, ConfIndexTable&) {
        PlaceTable(cursor, header.cfgTables.Has(table), capacity, records);
    });
    PlaceBlobAreas(cursor, header, tables);
    if (header.type == SegmentType::Work) PlaceRuntimeTables(cursor, header, tables);
    if (header.type == SegmentType::Conf) {
        ForEachConfigTable(header, tables, [&](TableFlags table, int capacity, auto&, ConfIndexTable& changes) {
            PlaceTable(cursor, header.idxTables.Has(table), capacity, changes);
        });
    }
    return tables;
}

// Opens a section that begins with a `Head` of our layout version.
template <class Head>
Head* OpenVersioned(int admId, std::string_view object, FlagSet<ShmOpenFlags> flags, IpcShmRecord& section) {
    const int access = flags.Has(ShmOpenFlags::ReadOnly) ? kIpcReadOnly : 0;
    if (IpcOpenShm(VelGetObjectName(admId, object), access, section) < 0) return nullptr;
    auto* head = reinterpret_cast<Head*>(section.data);
    if (section.size >= int{sizeof(Head)} && head->version == kShmVersion) return head;
    _winseterrno(kEACCES);
    return nullptr;
}

int AttachSegment(int admId, FlagSet<ShmOpenFlags> flags, ShmHandle& shm) {
    if (!flags.Has(ShmOpenFlags::IgnoreReady) && !shm.root->flags.Has(RootEntryFlags::Ready)) return Fail(kEBUSY);
    const std::string_view object = flags.Has(ShmOpenFlags::Conf) ? kConfObject : kWorkObject;
    auto* header = OpenVersioned<SegmentHeader>(admId, object, flags, shm.section);
    if (!header) return -1;
    if (ShmGetSize(*header) > shm.section.size) return Fail(kEACCES);
    return ShmGetPointers(*header, shm) ? 0 : -1;
}

int Attach(int admId, FlagSet<ShmOpenFlags> flags, ShmHandle& shm) {
    shm.rootSegment = OpenVersioned<RootSegment>(0, kRootObject, flags, shm.rootSection);
    if (!shm.rootSegment) return -1;
    const std::span<RootEntry> entries{shm.rootSegment->entries};
    shm.root = entries.data();
    if (admId == 0) return 0;

    const auto entry = std::ranges::find_if(entries, [=](const RootEntry& e) { return e.admId == admId; });
    if (entry == entries.end()) return Fail(kENOENT);
    shm.root = &*entry;
    return flags.Has(ShmOpenFlags::RootOnly) ? 0 : AttachSegment(admId, flags, shm);
}

}  // namespace

int ShmGetSize(const SegmentHeader& header) {
    LayoutCursor cursor;
    LayOut(cursor, header);
    if (header.version == kShmVersion && cursor.FitsSection()) return static_cast<int>(cursor.Size());
    _winseterrno(header.version == kShmVersion ? kEINVAL : kEACCES);
    return 0;
}

TablePointers* ShmGetPointers(SegmentHeader& header, TablePointers& tables) {
    if (ShmGetSize(header) == 0) return nullptr;
    RootEntry* const root = tables.root;
    LayoutCursor cursor{&header};
    tables = LayOut(cursor, header);
    tables.root = root;
    return &tables;
}

int ShmOpen(int admId, int version, FlagSet<ShmOpenFlags> flags, ShmHandle& shm) {
    ShmClose(shm);
    if (version != kShmVersion) return Fail(kEACCES);
    ShmHandle attached;
    if (Attach(admId, flags, attached) < 0) return -1;
    shm = std::move(attached);
    return 0;
}

void ShmClose(ShmHandle& shm) {
    shm = {};
}

int ShmIsAdmExists(int admId) {
    NamedMutex mutex;
    return IpcOpenMutex(VelGetObjectName(admId, kAdmObject), mutex) == 0 ? 1 : 0;
}

int ShmEnumRoot(int version, const std::function<bool(const RootEntry&)>& visit) {
    NamedMutex mutex;
    if (IpcOpenMutex(VelGetObjectName(0, kRootObject), mutex) < 0) return _wingeterrno() == kErrorFileNotFound ? 0 : -1;

    // The first administrator creates the section under this mutex, so lock before looking for it.
    const NamedMutexGuard guard{mutex};
    if (!guard) return FailWithErrno();
    ShmHandle shm;
    if (ShmOpen(0, version, ShmOpenFlags::ReadOnly, shm) < 0) return _wingeterrno() == kErrorFileNotFound ? 0 : -1;

    int running = 0;
    for (const RootEntry& entry : shm.rootSegment->entries) {
        if (entry.admId == 0 || !ShmIsAdmExists(entry.admId)) continue;
        ++running;
        if (visit && !visit(entry)) break;
    }
    return running;
}

}  // namespace velmora
