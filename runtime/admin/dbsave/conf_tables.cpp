#include "runtime/admin/dbsave/conf_tables.h"

#include <limits>

#include "core/shm/blob_area.h"
#include "platform/os/bytes.h"

namespace velmora {
namespace {

constexpr std::int64_t kBlobAreaAlignment = 4;
constexpr std::int64_t kBlobBytesPerSlot = 20;
constexpr FlagSet<TableFlags> kRuntimeTables =
    TableFlags::Tasks | TableFlags::Points | TableFlags::Programs | TableFlags::Events;

std::int64_t Capacity(const ConfLimits& limits, TableFlags table) {
    return limits[TableNumber(table)].capacity;
}

TableCapacities CapacitiesOf(const ConfLimits& limits) {
    using enum TableFlags;
    const auto of = [&](TableFlags table) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(Capacity(limits, table), 1));
    };
    return {
        .nodes = of(Nodes),
        .tasks = of(Tasks),
        .points = of(Points),
        .devices = of(Devices),
        .statusBits = of(StatusBits),
        .programs = of(Programs),
        .schemes = of(Schemes),
        .media = of(Media),
        .aggregates = of(Aggregates),
        .archives = of(Archives),
        .users = of(Users),
        .severities = of(Severities),
        .events = of(Events),
        .conditions = of(Conditions),
    };
}

std::int32_t BlobSizeOf(const ConfLimits& limits, TableFlags table) {
    return static_cast<std::int32_t>(limits[TableNumber(table)].blobAreaSize);
}

bool FitsHeaderField(std::int64_t value) {
    return value >= 0 && value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

ConfTableView::ConfTableView(const TablePointers& segment, const ConfTableDesc& table)
    : desc{table}, header{*segment.header} {
    ForEachConfigTable(header, segment, [&](TableFlags flag, int, auto typedRecords, ConfIndexTable changeList) {
        if (flag != table.flag) return;
        records = std::as_writable_bytes(typedRecords);
        changes = changeList;
    });
    if (table.flag == TableFlags::Programs) blobs = segment.programBlobs;
    if (table.flag == TableFlags::Schemes) blobs = segment.schemeBlobs;
    if (table.flag == TableFlags::Media) blobs = segment.mediaBlobs;
}

std::span<std::byte> ConfTableView::Record(int number) const {
    const auto size = static_cast<std::size_t>(desc.recordSize);
    return records.subspan(static_cast<std::size_t>(number) * size, size);
}

std::int32_t ConfTableView::Idblob(int number) const {
    return ByteReader{Record(number).subspan(sizeof(RecordKey))}.I32Le();
}

void ConfTableView::Clear() const {
    for (int number = 1; number < Capacity(); ++number) {
        Key(number) = {};
        if (blobs) BmDelete(blobs, number);
    }
    if (blobs) BmDefragment(blobs);
}

std::int64_t BlobAreaSize(std::int64_t capacity, std::int64_t dataSize) {
    // An area is refused unless it has a byte of data for each slot.
    const std::int64_t data = std::max(dataSize, capacity);
    return AlignedBlobAreaSize(capacity * kBlobBytesPerSlot + data + std::int64_t{sizeof(BmArea)});
}

std::int64_t AlignedBlobAreaSize(std::int64_t size) {
    return (size + kBlobAreaAlignment - 1) / kBlobAreaAlignment * kBlobAreaAlignment;
}

ConfLimits LimitsOf(const SegmentHeader& header) {
    ConfLimits limits;
    const TablePointers none;
    ForEachConfigTable(header, none, [&](TableFlags table, int capacity, auto, ConfIndexTable) {
        limits[TableNumber(table)].capacity = capacity;
    });
    limits[TableNumber(TableFlags::Programs)].blobAreaSize = header.programBlobSize;
    limits[TableNumber(TableFlags::Schemes)].blobAreaSize = header.schemeBlobSize;
    limits[TableNumber(TableFlags::Media)].blobAreaSize = header.mediaBlobSize;
    return limits;
}

bool FitsSegments(const ConfLimits& limits) {
    const auto fits = [](const ConfTableLimit& limit) {
        return FitsHeaderField(limit.capacity) && FitsHeaderField(limit.blobAreaSize);
    };
    return std::ranges::all_of(limits, fits) && ShmGetSize(MakeSegmentHeader(limits, SegmentType::Conf)) > 0 &&
           ShmGetSize(MakeSegmentHeader(limits, SegmentType::Work)) > 0;
}

SegmentHeader MakeSegmentHeader(const ConfLimits& limits, SegmentType type) {
    SegmentHeader header{
        .version = kShmVersion,
        .type = type,
        .capacity = CapacitiesOf(limits),
        .programBlobSize = BlobSizeOf(limits, TableFlags::Programs),
        .schemeBlobSize = BlobSizeOf(limits, TableFlags::Schemes),
        .mediaBlobSize = BlobSizeOf(limits, TableFlags::Media),
    };
    for (const ConfTableDesc& table : kConfTables) {
        header.cfgTables.Set(table.flag);
        header.blobTables.Set(table.flag, table.HasBlobs());
    }
    if (type == SegmentType::Conf) {
        header.idxTables = header.cfgTables;
    } else {
        header.varTables = kRuntimeTables;
    }
    return header;
}

}  // namespace velmora
