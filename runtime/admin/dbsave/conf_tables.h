// The configuration tables described alike, for code that treats them alike: loading, saving and browsing.
// A view only points into a segment, which must outlive it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/shm/segment.h"

namespace velmora {

inline constexpr int kTableNumberCount = 32;

template <class Value>
using ByTableNumber = std::array<Value, kTableNumberCount>;

struct ConfTableDesc {
    constexpr int Number() const { return TableNumber(flag); }
    constexpr bool HasBlobs() const { return !blobSuffix.empty(); }

    TableFlags flag;
    std::string_view keyName;
    std::string_view displayName;
    int recordSize;
    std::string_view blobSuffix{};  // of its blob files
};

// In ascending table number.
inline constexpr ConfTableDesc kConfTables[] = {
    {TableFlags::Points, "CFG_POINTS", "Points", sizeof(PointRecord)},
    {TableFlags::Nodes, "CFG_NODES", "Nodes", sizeof(NodeRecord)},
    {TableFlags::Devices, "CFG_DEVICES", "Devices", sizeof(DeviceRecord)},
    {TableFlags::Tasks, "CFG_TASKS", "Tasks", sizeof(TaskRecord)},
    {TableFlags::StatusBits, "CFG_STATUS_BITS", "Status Bits", sizeof(StatusBitRecord)},
    {TableFlags::Programs, "CFG_PROGRAMS", "Programs", sizeof(ProgramRecord), ".t08"},
    {TableFlags::Schemes, "CFG_SCHEMES", "Schemes", sizeof(SchemeRecord), ".t09"},
    {TableFlags::Media, "CFG_MEDIA", "Media Files", sizeof(MediaRecord), ".t10"},
    {TableFlags::Aggregates, "CFG_AGGRS", "Aggregates", sizeof(AggregateRecord)},
    {TableFlags::Archives, "CFG_ARCHIVES", "Archives", sizeof(ArchiveRecord)},
    {TableFlags::Users, "CFG_USERS", "Users", sizeof(UserRecord)},
    {TableFlags::Severities, "CFG_SEVERITY", "Severities", sizeof(SeverityRecord)},
    {TableFlags::Events, "CFG_EVENTS", "Events", sizeof(EventRecord)},
    {TableFlags::Conditions, "CFG_CONDITIONS", "Conditions", sizeof(ConditionRecord)},
};

// For any flag but TimeZone.
constexpr const ConfTableDesc& ConfTable(TableFlags flag) {
    return *std::ranges::find(kConfTables, flag, &ConfTableDesc::flag);
}

template <class Record>
const ConfTableDesc& ConfTableOf() {
    TableFlags found{};
    const TablePointers none;
    ForEachConfigTable(SegmentHeader{}, none, [&]<class Held>(TableFlags flag, int, std::span<Held>, ConfIndexTable) {
        if (std::is_same_v<Held, Record>) found = flag;
    });
    return ConfTable(found);
}

// The change number of a table whose stored copy was found damaged: all its rows are to be loaded again.
inline constexpr std::int32_t kErasedIdno = -1;

// One table of a segment, whatever its record type.
struct ConfTableView {
    ConfTableView(const TablePointers& segment, const ConfTableDesc& table);

    int Capacity() const { return static_cast<int>(records.size()) / desc.recordSize; }
    bool HasSlot(int number) const { return number > 0 && number < Capacity(); }
    std::span<std::byte> Record(int number) const;
    RecordKey& Key(int number) const { return *reinterpret_cast<RecordKey*>(Record(number).data()); }
    std::int32_t Idblob(int number) const;  // of a table with blobs

    // The change number up to which the table is loaded.
    std::int32_t Idno() const { return header.idno[desc.Number()]; }
    void SetIdno(std::int32_t idno) const { header.idno[desc.Number()] = idno; }

    // Frees every slot and its blob.
    void Clear() const;

    const ConfTableDesc& desc;
    SegmentHeader& header;
    std::span<std::byte> records;
    BmArea* blobs = nullptr;
    ConfIndexTable changes;
};

// Wide, because they come from a server or a file and may fit no segment.
struct ConfTableLimit {
    std::int64_t capacity = 0;  // slot 0 included
    std::int64_t blobAreaSize = 0;
};
using ConfLimits = ByTableNumber<ConfTableLimit>;

// The size of a blob area with that many slots and bytes of data.
std::int64_t BlobAreaSize(std::int64_t capacity, std::int64_t dataSize);
// Up to a multiple of 4, which keeps the atomic counters behind the area aligned.
std::int64_t AlignedBlobAreaSize(std::int64_t size);

ConfLimits LimitsOf(const SegmentHeader& header);
bool FitsSegments(const ConfLimits& limits);

// The header of an empty segment. The limits must fit.
SegmentHeader MakeSegmentHeader(const ConfLimits& limits, SegmentType type);

}  // namespace velmora
