#include "runtime/admin/administrator/retention.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/points/point_io.h"
#include "core/shm/cycle_limits.h"
#include "platform/os/bytes.h"
#include "runtime/admin/administrator/node_folders.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

constexpr int kCopyBlock = 1024;  // records read at once when changes are copied to the medium
constexpr PointStatusWord kRestoredStatus = kRetainedStatus | PointStatus::Invalid | PointStatus::Write;

bool IsRetained(const PointRecord& point) {
    return point.pointNo != 0 && point.fDboper != 0;
}

void Restore(const DboperRecord& record, const PointRecord& point, PointRuntime& runtime) {
    if (record.flags.Has(DboperFlags::Status)) {
        runtime.status.Set(record.status & kRestoredStatus);
        if (runtime.status.Has(PointStatus::Simulated)) runtime.status.Clear(kInputFaults);
        ShmUpdateStatFalse(point, runtime);
    }
    if (record.flags.Has(DboperFlags::Value)) runtime.value = record.value;
}

// The medium copy clears the changed mark and puts its CRC; neither is an edit.
bool SameContent(const DboperRecord& a, const DboperRecord& b) {
    const auto content = [](DboperRecord record) {
        record.crc16 = 0;
        record.flags.Clear(DboperFlags::Changed);
        return record;
    };
    const DboperRecord left = content(a);
    const DboperRecord right = content(b);
    return std::ranges::equal(BytesOf(left), BytesOf(right));
}

}  // namespace

bool Retention::OpenSection() {
    const std::string_view name = DboperTypeName(DboperType::Shm);
    LogPrintf(kLogDebug, "Opening Dboper %s\n", name);
    if (DboperOpen(DboperType::Shm, VelGetObjectName(work_.root->admId, kDboperObject), section_) == 0) return true;
    return LogFailure(kLogError, "Unable to open Dboper %s. Error code %d. %s\n", name);
}

void Retention::CloseSection() {
    if (!section_.medium) return;
    LogPrintf(kLogDebug, "Closing Dboper %s\n", section_.name);
    DboperClose(section_);
}

void Retention::OpenMedium() {
    RootEntry& root = *work_.root;
    const DboperType preferred = root.dboperType;
    if (medium_.medium || preferred == DboperType::None) return;
    LogPrintf(kLogDebug, "Initializing NVRAM, preferred type %d\n", preferred);

    int kept = -1;
    if (preferred != DboperType::File) kept = CreateMedium(DboperType::Sram);
    if (preferred != DboperType::Sram && kept < 0) kept = CreateMedium(DboperType::File);
    if (kept < 0) {
        LogPrint(kLogWarning, "NVRAM is unavailable, points retention is disabled\n");
        return;
    }

    const std::string_view made = medium_.type == DboperType::Sram ? "Initialized" : "Created";
    LogPrintf(kLogRuntime, "%s NVRAM %s, size %d bytes, %d points\n", kept != 0 ? "Opened" : made, medium_.name,
              medium_.size, medium_.size / int{sizeof(DboperRecord)} - kDboperHeaderRecords);
    root.dboperType = medium_.type;
    root.dboperSize = medium_.size;
    mediumFailed_ = !ClaimMedium();
    if (mediumFailed_) DboperClose(medium_);
}

int Retention::CreateMedium(DboperType type) {
    const bool sram = type == DboperType::Sram;
    const std::filesystem::path name = sram ? kDboperSramDevice : NodeDataFolder(*work_.root) / kDboperFileName;
    const int kept = DboperCreate(type, name, static_cast<int>(work_.points.size()), medium_);
    if (kept < 0) {
        LogFailure(kLogError, "Unable to %s NVRAM %s. Error code %d. %s\n", sram ? "init" : "create",
                   DboperTypeName(type));
    }
    return kept;
}

// Empties a medium that another node has written, and puts our name on it.
bool Retention::ClaimMedium() const {
    DboperHeader header;
    if (DboperReadHead(medium_, header) < 0) return LogFailure(kLogError, "Unable to read NVRAM. Error code %d. %s\n");
    const bool ours = header.crc32 == DboperHeaderCrc(header) && header.projectGuid == work_.root->projectGuid &&
                      header.nodeId == work_.root->nodeId;
    if (!ours && DboperClear(medium_) < 0) return LogFailure(kLogError, "Unable to clear NVRAM. Error code %d. %s\n");
    Identify(header);
    if (DboperWriteHead(medium_, header) < 0 || DboperSync(medium_) < 0) {
        return LogFailure(kLogError, "Unable to write NVRAM. Error code %d. %s\n");
    }
    return true;
}

void Retention::Identify(DboperHeader& header) const {
    header.nodeId = work_.root->nodeId;
    header.projectGuid = work_.root->projectGuid;
    header.timeZone = work_.header->timeZone;
    header.crc32 = DboperHeaderCrc(header);
}

void Retention::CloseMedium() {
    if (!medium_.medium) return;
    CopyToMedium();
    LogPrintf(kLogRuntime, "Closing NVRAM %s\n", medium_.name);
    DboperClose(medium_);
}

void Retention::RestorePoints() const {
    LogPrint(kLogInfo, "Restoring points NVRAM\n");
    int restored = 0;
    for (int no = 1; no < std::ssize(work_.points); ++no) {
        if (IsRetained(work_.points[no]) && RestorePoint(no)) ++restored;
    }
    LogPrintf(kLogRuntime, "Restored %d points from NVRAM\n", restored);
}

bool Retention::RestorePoint(int pointNo) const {
    DboperRecord record;
    if (DboperRead(section_, pointNo, record) < 0) {
        return LogFailure(kLogError, "Unable to restore point %d from NVRAM. Error code %d. %s\n", pointNo);
    }
    if (record.pointId == 0) return false;
    const PointRecord& point = work_.points[pointNo];
    if (record.pointId != point.pointId || !IsLocalPoint(point, *work_.header)) {
        ForgetPoint(pointNo, record.pointId != point.pointId ? "point deleted" : "point of other node");
        return false;
    }
    Restore(record, point, work_.pointRuntime[pointNo]);
    LogPrintf(kLogDump, "Restored point %d from NVRAM, value value %g, status 0x%08X, flags 0x%02X\n", pointNo,
              record.value, record.status.Bits(), record.flags.Bits());
    return true;
}

void Retention::ForgetPoint(int pointNo, std::string_view reason) const {
    DboperClearPoint(section_, pointNo, kDboperStatusAndValue);
    LogPrintf(kLogDump, "Deleted point %d from NVRAM (%s)\n", pointNo, reason);
}

void Retention::AdoptConfiguration() {
    if (DboperHeader header; DboperReadHead(section_, header) >= 0) {
        Identify(header);
        DboperWriteHead(section_, header);
    }
    retainedPoints_.clear();
    written_.resize(work_.points.size());
    for (int no = 1; no < std::ssize(work_.points); ++no) {
        const PointRecord& point = work_.points[no];
        std::optional<DboperRecord>& written = written_[no];
        if (IsRetained(point) && IsLocalPoint(point, *work_.header)) {
            retainedPoints_.push_back(no);
            if (written && written->pointId != point.pointId) written.reset();
        } else {
            written.reset();
        }
    }
}

void Retention::StorePoints() {
    WriteSection();
    const std::int64_t cyclesSinceCopy = CycleDistance(work_.header->cycleNo, lastCopyCycle_);
    if (medium_.medium && cyclesSinceCopy >= work_.root->dboperPeriod) CopyToMedium();
}

// A record that differs from what the last cycle left was edited meanwhile, by the live value viewer or the like. Its
// point takes the edit, or the record would only be written over from the point again.
void Retention::WriteSection() {
    const NamedMutexGuard guard{section_.mutex};
    int updated = 0;
    for (const int no : retainedPoints_) {
        std::optional<DboperRecord>& written = written_[no];
        if (DboperRecord record; written && DboperRead(section_, no, record) >= 0 && !SameContent(record, *written)) {
            TakeEdit(no, record, *written);
        }
        const int size =
            DboperWritePoint(section_, no, kDboperStatusAndValue, work_.points[no], work_.pointRuntime[no]);
        if (size < 0) {
            LogFailure(kLogError, "Unable to update point %d in Dboper %s. Error code %d. %s\n", no, section_.name);
        }
        if (size > 0) ++updated;
        // A record that cannot be read back is not known, and what is found there next is not taken for an edit.
        if (DboperRecord record; DboperRead(section_, no, record) >= 0) {
            written = record;
        } else {
            written.reset();
        }
    }
    LogPrintf(kLogDebug, "Updated %d points in Dboper %s\n", updated, section_.name);
}

// Only what the edit changed: the other field may have been written to the point by a task in this very cycle.
void Retention::TakeEdit(int pointNo, const DboperRecord& record, const DboperRecord& written) const {
    const PointRecord& point = work_.points[pointNo];
    if (record.pointId != point.pointId) return;
    PointRuntime& runtime = work_.pointRuntime[pointNo];
    const auto edited = [&](DboperFlags kind, bool differs) {
        return record.flags.Has(kind) && (differs || !written.flags.Has(kind));
    };
    if (edited(DboperFlags::Status, (record.status & kRetainedStatus) != (written.status & kRetainedStatus))) {
        // The bits that the edit raised or dropped; without a retained status before, all of them.
        const bool known = written.flags.Has(DboperFlags::Status);
        const PointStatusWord set =
            (record.status & kRetainedStatus).Without(known ? written.status : PointStatusWord{});
        const PointStatusWord cleared =
            (known ? written.status & kRetainedStatus : kRetainedStatus).Without(record.status);
        const PointStatusWord raised = set.Without(runtime.status);
        runtime.status = runtime.status.Without(cleared) | set;
        if (raised.Has(PointStatus::Simulated)) runtime.status.Clear(kInputFaults);
        ShmUpdateStatFalse(point, runtime);
    }
    if (edited(DboperFlags::Value, !std::ranges::equal(BytesOf(record.value), BytesOf(written.value)))) {
        runtime.value = record.value;
    }
    LogPrintf(kLogRuntime, "Point %d takes its edited record in Dboper %s, value %g, status 0x%08X\n", pointNo,
              section_.name, record.value, record.status.Bits());
}

void Retention::CopyToMedium() {
    int copied = 0;
    {
        const NamedMutexGuard guard{section_.mutex};
        mediumFailed_ = !guard;
        if (!guard) {
            SetErrorFromErrno();
            LogFailure(kLogError, "Unable to lock Dboper %s. Error code %d. %s\n", section_.name);
            return;
        }
        lastCopyCycle_ = work_.header->cycleNo;
        // A block of records at a time: a read of each record alone, with its lock, took a plant of 50,000 points
        // 2 ms, as long as the rest of its cycle.
        std::array<DboperRecord, kCopyBlock> block;
        const int end = std::min(static_cast<int>(std::ssize(work_.points)), section_.capacity);
        for (int first = 1; first < end; first += kCopyBlock) {
            const std::span<DboperRecord> records = std::span{block}.first(std::min(kCopyBlock, end - first));
            if (DboperReadRecords(section_, first, records) < 0) continue;
            for (int no = first; const DboperRecord& record : records) {
                if (record.flags.Has(DboperFlags::Changed)) {
                    if (record.flags.HasAny(kDboperStatusAndValue) ? CopyRecord(no, record) : DeleteRecord(no)) {
                        ++copied;
                    } else {
                        mediumFailed_ = true;
                    }
                }
                ++no;
            }
        }
    }
    if (copied > 0 && DboperSync(medium_) < 0) {
        mediumFailed_ = true;
        LogFailure(kLogError, "Unable to write NVRAM. Error code %d. %s\n");
    }
    LogPrintf(kLogDebug, "Retained %d points in NVRAM\n", copied);
}

// The section's record keeps its change mark until the medium has it, so a failed write is tried again.
bool Retention::CopyRecord(int pointNo, DboperRecord record) const {
    record.flags.Clear(DboperFlags::Changed);
    record.crc16 = DboperRecordCrc(record);
    if (DboperWrite(medium_, pointNo, record) < 0) {
        return LogFailure(kLogError, "Unable to retain point %d in NVRAM. Error code %d. %s\n", pointNo);
    }
    DboperWrite(section_, pointNo, record);
    LogPrintf(kLogDump, "Retained point %d in NVRAM, value %g, status 0x%08X, flags 0x%02X\n", pointNo, record.value,
              record.status.Bits(), record.flags.Bits());
    return true;
}

bool Retention::DeleteRecord(int pointNo) const {
    if (DboperDelete(medium_, pointNo) < 0) {
        return LogFailure(kLogError, "Unable to delete point %d from NVRAM. Error code %d. %s\n", pointNo);
    }
    DboperDelete(section_, pointNo);
    LogPrintf(kLogDump, "Deleted point %d from NVRAM\n", pointNo);
    return true;
}

}  // namespace velmora
