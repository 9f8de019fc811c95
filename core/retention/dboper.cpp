#include "core/retention/dboper.h"

#include <limits>
#include <new>

#include "core/digest/crc.h"
#include "core/errors/errors.h"
#include "core/numbers/floats.h"
#include "core/retention/dboper_medium.h"
#include "platform/os/bytes.h"

namespace velmora {
namespace {

constexpr int kRecordSize = sizeof(DboperRecord);
constexpr int kMaxCapacity = std::numeric_limits<int>::max() / kRecordSize - kDboperHeaderRecords;

std::size_t OffsetOf(int pointNo) {
    return sizeof(DboperHeader) + static_cast<std::size_t>(pointNo) * sizeof(DboperRecord);
}

// Runs `work` on the medium of an open image, under the mutex if it has one.
template <class Work>
int WithMedium(const DboperHandle& image, Work work) {
    if (!image.medium) return Fail(kEINVAL);
    if (!image.mutex) return work(*image.medium);
    const NamedMutexGuard guard{image.mutex};
    return guard ? work(*image.medium) : FailWithErrno();
}

// Writes the point's record back, marked as changed, if `edit` has changed it.
template <class Edit>
int EditRecord(const DboperHandle& image, int pointNo, Edit edit) {
    return WithMedium(image, [&](DboperMedium&) {
        DboperRecord record;
        if (DboperRead(image, pointNo, record) < 0) return -1;
        if (!edit(record)) return 0;
        record.flags.Set(DboperFlags::Changed);
        record.crc16 = DboperRecordCrc(record);
        return DboperWrite(image, pointNo, record);
    });
}

bool HasPoint(const DboperHandle& image, int pointNo) {
    return pointNo > 0 && pointNo < image.capacity;
}

bool IsOurFormat(const DboperHeader& header) {
    return header.label == kDboperLabel && header.version == kDboperVersion && header.recordSize == kRecordSize;
}

int Format(DboperMedium& medium, int capacity) {
    DboperHeader header;
    if (medium.Read(0, WritableBytesOf(header)) < 0) return -1;
    const bool kept = IsOurFormat(header);
    if (!kept) {
        if (medium.Clear() < 0) return -1;
        header = {.label = kDboperLabel, .version = kDboperVersion, .recordSize = kRecordSize};
    }
    header.capacity = capacity;
    header.crc32 = DboperHeaderCrc(header);
    if (medium.Write(0, BytesOf(header)) < 0) return -1;
    return kept ? 1 : 0;
}

bool TakeIdentity(DboperRecord& record, const PointRecord& point) {
    const DboperRecord before = record;
    if (record.pointId != point.pointId) record.flags.Clear(kDboperStatusAndValue);
    record.pointId = point.pointId;
    record.valueType = static_cast<std::uint8_t>(point.daType);
    record.flags.Set(DboperFlags::Mono, point.flags.HasAny(PointFlags::MonoA | PointFlags::MonoB));
    return record.pointId != before.pointId || record.valueType != before.valueType || record.flags != before.flags;
}

bool TakeStatus(DboperRecord& record, PointStatusWord status) {
    if (record.flags.Has(DboperFlags::Status) && record.status == status) return false;
    record.status = status;
    record.flags.Set(DboperFlags::Status);
    return true;
}

bool TakeValue(DboperRecord& record, double value) {
    if (record.flags.Has(DboperFlags::Value) && !fischanged(record.value, value, 0)) return false;
    record.value = value;
    record.flags.Set(DboperFlags::Value);
    return true;
}

bool IsExported(const DboperRecord& record, DboperFilter filter) {
    if (!record.flags.HasAny(kDboperStatusAndValue)) return false;
    return filter == DboperFilter::All || record.flags.Has(DboperFlags::Mono) == (filter == DboperFilter::Mono);
}

}  // namespace

std::uint32_t DboperHeaderCrc(const DboperHeader& header) {
    return Crc32(BytesOf(header).subspan(offsetof(DboperHeader, version)));
}

std::uint16_t DboperRecordCrc(const DboperRecord& record) {
    return Crc16(BytesOf(record).subspan(offsetof(DboperRecord, flags)));
}

int DboperCreate(DboperType type, const std::filesystem::path& name, int capacity, DboperHandle& image) {
    DboperClose(image);
    if (capacity <= 0 || capacity > kMaxCapacity) return Fail(kEINVAL);
    DboperHandle created{.capacity = capacity};
    if (AttachDboperMedium(type, name, static_cast<int>(OffsetOf(capacity)), created) < 0) return -1;
    const int result = WithMedium(created, [=](DboperMedium& medium) { return Format(medium, capacity); });
    if (result >= 0) image = std::move(created);
    return result;
}

int DboperOpen(DboperType type, const std::filesystem::path& name, DboperHandle& image) {
    DboperClose(image);
    DboperHandle opened;
    if (AttachDboperMedium(type, name, kExistingMedium, opened) < 0) return -1;
    if (opened.size < int{sizeof(DboperHeader)}) return Fail(kEACCES);
    DboperHeader header;
    if (DboperReadHead(opened, header) < 0) return -1;
    if (!IsOurFormat(header)) return Fail(kEACCES);
    opened.capacity = header.capacity;
    image = std::move(opened);
    return 0;
}

int DboperClose(DboperHandle& image) {
    image = {};
    return 0;
}

int DboperReadHead(const DboperHandle& image, DboperHeader& header) {
    return WithMedium(image, [&](DboperMedium& medium) { return medium.Read(0, WritableBytesOf(header)); });
}

int DboperWriteHead(const DboperHandle& image, const DboperHeader& header) {
    return WithMedium(image, [&](DboperMedium& medium) { return medium.Write(0, BytesOf(header)); });
}

int DboperRead(const DboperHandle& image, int pointNo, DboperRecord& record) {
    if (!HasPoint(image, pointNo)) return Fail(kEINVAL);
    return WithMedium(image, [&](DboperMedium& medium) {
        return medium.Read(OffsetOf(pointNo), WritableBytesOf(record)) < 0 ? -1 : kRecordSize;
    });
}

int DboperReadRecords(const DboperHandle& image, int firstPointNo, std::span<DboperRecord> records) {
    if (!HasPoint(image, firstPointNo) || records.size() > static_cast<std::size_t>(image.capacity - firstPointNo)) {
        return Fail(kEINVAL);
    }
    return WithMedium(image, [&](DboperMedium& medium) {
        return medium.Read(OffsetOf(firstPointNo), std::as_writable_bytes(records)) < 0
                   ? -1
                   : static_cast<int>(records.size_bytes());
    });
}

int DboperWrite(const DboperHandle& image, int pointNo, const DboperRecord& record) {
    if (!HasPoint(image, pointNo)) return Fail(kEINVAL);
    return WithMedium(image, [&](DboperMedium& medium) {
        return medium.Write(OffsetOf(pointNo), BytesOf(record)) < 0 ? -1 : kRecordSize;
    });
}

int DboperWritePoint(const DboperHandle& image, int pointNo, FlagSet<DboperFlags> what, const PointRecord& point,
                     const PointRuntime& runtime) {
    return EditRecord(image, pointNo, [&](DboperRecord& record) {
        bool changed = TakeIdentity(record, point);
        if (what.Has(DboperFlags::Status)) changed |= TakeStatus(record, runtime.status & kRetainedStatus);
        if (what.Has(DboperFlags::Value)) changed |= TakeValue(record, runtime.value);
        return changed;
    });
}

int DboperClearPoint(const DboperHandle& image, int pointNo, FlagSet<DboperFlags> what) {
    return EditRecord(image, pointNo, [=](DboperRecord& record) {
        const FlagSet<DboperFlags> forgotten = record.flags & what & kDboperStatusAndValue;
        record.flags.Clear(forgotten);
        return !forgotten.Empty();
    });
}

int DboperDelete(const DboperHandle& image, int pointNo) {
    return DboperWrite(image, pointNo, {}) < 0 ? -1 : 0;
}

int DboperClear(const DboperHandle& image) {
    return WithMedium(image, [](DboperMedium& medium) {
        DboperHeader header;
        if (medium.Read(0, WritableBytesOf(header)) < 0 || medium.Clear() < 0) return -1;
        return medium.Write(0, BytesOf(header));
    });
}

int DboperSync(const DboperHandle& image) {
    return WithMedium(image, [](DboperMedium& medium) { return medium.Sync(); });
}

int DboperExport(const DboperHandle& image, DboperFilter filter, std::vector<int>& pointNumbers,
                 std::vector<DboperRecord>& records) try {
    pointNumbers.clear();
    records.clear();
    return WithMedium(image, [&](DboperMedium& medium) {
        const int stored = image.size / kRecordSize - kDboperHeaderRecords;
        std::vector<DboperRecord> all(static_cast<std::size_t>(stored));
        if (medium.Read(OffsetOf(0), std::as_writable_bytes(std::span{all})) < 0) return -1;
        for (std::size_t pointNo = 1; pointNo < all.size(); ++pointNo) {
            if (!IsExported(all[pointNo], filter)) continue;
            pointNumbers.push_back(static_cast<int>(pointNo));
            records.push_back(all[pointNo]);
        }
        return static_cast<int>(records.size());
    });
} catch (const std::bad_alloc&) {
    return Fail(kENOMEM);
}

int DboperImport(const DboperHandle& image, std::span<const int> pointNumbers, std::span<const DboperRecord> records) {
    if (pointNumbers.size() != records.size()) return Fail(kEINVAL);
    return WithMedium(image, [&](DboperMedium& medium) {
        int written = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (pointNumbers[i] < 0 || pointNumbers[i] >= image.capacity) continue;
            if (medium.Write(OffsetOf(pointNumbers[i]), BytesOf(records[i])) < 0) return -1;
            ++written;
        }
        return written;
    });
}

}  // namespace velmora
