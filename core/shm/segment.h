// Attaching to a runtime's shared tables, and where each table lies in a segment. The tables carry no lock: only the
// administrator replaces them, between two work cycles, and tells every task with the CFG event.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/ipc/ipc.h"
#include "core/records/blob_directory.h"
#include "core/records/device.h"
#include "core/records/display.h"
#include "core/records/event.h"
#include "core/records/node.h"
#include "core/records/node_diagnostic.h"
#include "core/records/program.h"
#include "core/records/project.h"
#include "core/records/root_segment.h"
#include "core/records/segment_header.h"

namespace velmora {

// Short names of a runtime's objects, for VelGetObjectName.
constexpr std::string_view kRootObject = "root";  // of administrator 0
constexpr std::string_view kWorkObject = "work";
constexpr std::string_view kConfObject = "conf";
constexpr std::string_view kAdmObject = "adm";  // the mutex that exists while the administrator runs
constexpr std::string_view kDboperObject = "dboper";

// The numbers of the records changed by the last load, ascending, then zeros.
using ConfIndexTable = std::span<std::int32_t>;

struct ConfIndexTables {
    ConfIndexTable nodes;
    ConfIndexTable tasks;
    ConfIndexTable points;
    ConfIndexTable devices;
    ConfIndexTable statusBits;
    ConfIndexTable programs;
    ConfIndexTable schemes;
    ConfIndexTable media;
    ConfIndexTable aggregates;
    ConfIndexTable archives;
    ConfIndexTable users;
    ConfIndexTable severities;
    ConfIndexTable events;
    ConfIndexTable conditions;
};

// The parts of a segment; one that it lacks is empty or null. Tables are indexed by record number, slot 0 reserved.
struct TablePointers {
    RootEntry* root = nullptr;
    SegmentHeader* header = nullptr;

    std::span<NodeRecord> nodes;
    std::span<TaskRecord> tasks;
    std::span<PointRecord> points;
    std::span<DeviceRecord> devices;
    std::span<StatusBitRecord> statusBits;
    std::span<ProgramRecord> programs;
    std::span<SchemeRecord> schemes;
    std::span<MediaRecord> media;
    std::span<AggregateRecord> aggregates;
    std::span<ArchiveRecord> archives;
    std::span<UserRecord> users;
    std::span<SeverityRecord> severities;
    std::span<EventRecord> events;
    std::span<ConditionRecord> conditions;

    BmArea* programBlobs = nullptr;
    BmArea* schemeBlobs = nullptr;
    BmArea* mediaBlobs = nullptr;

    // Work segment only.
    NodeDiagnostic* diagnostic = nullptr;
    std::span<TaskRuntime> taskRuntime;
    std::span<PointRuntime> pointRuntime;
    std::span<ProgramRuntime> programRuntime;
    std::span<EventRuntime> eventRuntime;

    // Conf segment only.
    ConfIndexTables changes;
};

// Calls visit(flag, capacity, records, changes) for each configuration table, in the order of the segment.
template <class Tables, class Visitor>
void ForEachConfigTable(const SegmentHeader& header, Tables& tables, Visitor visit) {
    const TableCapacities& capacity = header.capacity;
    auto& changes = tables.changes;
    visit(TableFlags::Nodes, capacity.nodes, tables.nodes, changes.nodes);
    visit(TableFlags::Tasks, capacity.tasks, tables.tasks, changes.tasks);
    visit(TableFlags::Points, capacity.points, tables.points, changes.points);
    visit(TableFlags::Devices, capacity.devices, tables.devices, changes.devices);
    visit(TableFlags::StatusBits, capacity.statusBits, tables.statusBits, changes.statusBits);
    visit(TableFlags::Programs, capacity.programs, tables.programs, changes.programs);
    visit(TableFlags::Schemes, capacity.schemes, tables.schemes, changes.schemes);
    visit(TableFlags::Media, capacity.media, tables.media, changes.media);
    visit(TableFlags::Aggregates, capacity.aggregates, tables.aggregates, changes.aggregates);
    visit(TableFlags::Archives, capacity.archives, tables.archives, changes.archives);
    visit(TableFlags::Users, capacity.users, tables.users, changes.users);
    visit(TableFlags::Severities, capacity.severities, tables.severities, changes.severities);
    visit(TableFlags::Events, capacity.events, tables.events, changes.events);
    visit(TableFlags::Conditions, capacity.conditions, tables.conditions, changes.conditions);
}

// A process's attachment, which ends with the object. Do not use a handle after moving from it.
struct ShmHandle : TablePointers {
    RootSegment* rootSegment = nullptr;
    IpcShmRecord rootSection;
    IpcShmRecord section;
};

enum class ShmOpenFlags : unsigned {
    RootOnly = 0x1,
    IgnoreReady = 0x2,
    ReadOnly = 0x4,
    Conf = 0x8,  // the conf segment instead of the work segment
};
VELMORA_FLAGS(ShmOpenFlags);

// 0, or -1 with EACCES (another version), ENOENT (no such administrator) or EBUSY (not ready yet: try again).
// Administrator 0 attaches only the root segment, with `root` at its first entry.
VELMORA_API int ShmOpen(int admId, int version, FlagSet<ShmOpenFlags> flags, ShmHandle& shm);
VELMORA_API void ShmClose(ShmHandle& shm);

// The size of the segment that the header describes; 0 with EACCES for another version, EINVAL when over 2 GiB.
// Keep blob sizes multiples of 4, or the signal counters behind them lose their alignment.
VELMORA_API int ShmGetSize(const SegmentHeader& header);

// For a header that is followed by its segment. Leaves `root` as it is; null when ShmGetSize fails.
VELMORA_API TablePointers* ShmGetPointers(SegmentHeader& header, TablePointers& tables);

// 1 while that administrator runs, else 0.
VELMORA_API int ShmIsAdmExists(int admId);

// Visits the entries of running administrators under the root mutex until `visit` returns false.
// Returns how many were visited, or -1.
VELMORA_API int ShmEnumRoot(int version, const std::function<bool(const RootEntry&)>& visit);

}  // namespace velmora
