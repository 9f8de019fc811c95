#include "runtime/admin/dbsave/restore.h"

#include "core/shm/blob_area.h"
#include "runtime/admin/common/log_failure.h"
#include "runtime/admin/dbsave/reader.h"

namespace velmora {
namespace {

void LogLimits(const ConfLimits& limits) {
    for (const ConfTableDesc& table : kConfTables) {
        const ConfTableLimit& limit = limits[table.Number()];
        LogPrintf(kLogInfo, "File %s table size is %d records\n", table.displayName, limit.capacity - 1);
        if (!table.HasBlobs()) continue;
        LogPrintf(kLogInfo, "File %s blobs size is %d bytes\n", table.displayName, limit.blobAreaSize);
    }
}

bool RestoreBlob(const DbsaveOwner& owner, const ConfTableView& table, int number) {
    const std::filesystem::path path = owner.folder / DbsaveBlobFileName(table.desc, number);
    LogPrintf(kLogDebug, "Loading %s blob %d from file \"%s\"\n", table.desc.keyName, number, path);
    const std::optional<DbsaveBlobFile> file = DbsaveBlobFile::Open(path);
    if (!file) return false;
    const int size = file->Header().blobSize;
    if (size == 0) return true;

    LogPrintf(kLogDebug, "Allocating CFG %s blob %d storage, size %d bytes\n", table.desc.displayName, number, size);
    if (BmInsertZeros(table.blobs, number, size) < 0) {
        return LogFailure(kLogError, "Unable to update CFG %s blob %d, size %d bytes. Error code %d. %s\n",
                          table.desc.displayName, number, size);
    }
    return file->Read(BmGetData(table.blobs, number));
}

bool RestoreTable(const DbsaveOwner& owner, const DbsaveFile& file, const ConfTableView& table) {
    const DbsaveTableEntry& entry = file.Entry(table.desc);
    LogPrintf(kLogDebug, "Loading %s table, record count %d+1, record size %d, IDNO %d\n", table.desc.keyName,
              entry.capacity - 1, entry.recordSize, entry.idno);
    if (entry.idno == 0) return true;
    if (!file.ReadTable(table.desc, table.records)) return false;

    for (int number = 1; table.blobs && number < table.Capacity(); ++number) {
        if (table.Key(number).no > 0 && !RestoreBlob(owner, table, number)) return false;
    }
    table.SetIdno(entry.idno);
    return true;
}

// Damaged bytes must not stay in the fields that no column fills, so more than the keys is cleared.
void EraseTable(const ConfTableView& table) {
    std::ranges::fill(table.records, std::byte{});
    table.Clear();
    table.SetIdno(kErasedIdno);
}

bool RestoreTables(const DbsaveOwner& owner, const TablePointers& conf) {
    std::optional<DbsaveFile> file = DbsaveFile::Open(owner.File(), &owner, FileAccess::Update);
    if (!file || !file->Matches(LimitsOf(*conf.header))) return false;

    bool whole = true;
    conf.header->timeZone = file->Head().header.timeZone.View();
    for (const ConfTableDesc& desc : kConfTables) {
        const ConfTableView table{conf, desc};
        if (RestoreTable(owner, *file, table)) continue;
        whole = false;
        EraseTable(table);
        if (!file->EraseTable(desc)) return false;
    }
    conf.header->lastApplyGuid = file->Head().header.applyGuid.View();
    return whole;
}

}  // namespace

std::optional<ConfLimits> ReadDbsaveLimits(const DbsaveOwner& owner) {
    LogPrint(kLogRuntime, "Loading last known good configuration limits\n");
    const std::optional<DbsaveFile> file = DbsaveFile::Open(owner.File(), &owner);
    if (!file || !FitsSegments(file->Limits())) {
        LogPrint(kLogWarning, "Last known good configuration limits are unavailable\n");
        return std::nullopt;
    }
    LogLimits(file->Limits());
    LogPrint(kLogRuntime, "Last known good configuration limits loaded successfully\n");
    return file->Limits();
}

bool RestoreDbsave(const DbsaveOwner& owner, const TablePointers& conf) {
    LogPrint(kLogRuntime, "Loading last known good configuration\n");
    if (!RestoreTables(owner, conf)) {
        LogPrint(kLogWarning, "Last known good configuration is unavailable\n");
        return false;
    }
    LogPrint(kLogRuntime, "Last known good configuration loaded successfully\n");
    return true;
}

}  // namespace velmora
