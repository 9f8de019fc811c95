#include "runtime/admin/loader/retained_points.h"

#include "platform/os/cp1251.h"
#include "runtime/admin/common/log_failure.h"

namespace velmora {
namespace {

bool TryMedium(const RootEntry& root, DboperType type, DboperHandle& medium) {
    const std::filesystem::path dataFolder = ToUtf8(root.dataDir);
    const std::filesystem::path name = type == DboperType::Sram ? kDboperSramDevice : dataFolder / kDboperFileName;
    return DboperOpen(type, name, medium) == 0 ||
           LogFailure(kLogError, "Unable to open NVRAM %s. Error code %d. %s\n", DboperTypeName(type));
}

bool OpenMedium(const RootEntry& root, DboperHandle& medium) {
    const DboperType preferred = root.dboperType;
    LogPrintf(kLogDebug, "Opening NVRAM, preferred type %d\n", preferred);
    if (preferred == DboperType::Sram || preferred == DboperType::File) return TryMedium(root, preferred, medium);
    return TryMedium(root, DboperType::Sram, medium) || TryMedium(root, DboperType::File, medium);
}

bool HoldsOwnPoints(const DboperHandle& medium, const RootEntry& root) {
    DboperHeader header;
    if (DboperReadHead(medium, header) < 0) return LogFailure(kLogError, "Unable to read NVRAM. Error code %d. %s\n");
    if (header.crc32 != DboperHeaderCrc(header)) {
        LogPrint(kLogWarning, "NVRAM header is corrupt, all retained points discarded\n");
        return false;
    }
    if (header.projectGuid == root.projectGuid && header.nodeId == root.nodeId) return true;

    if (header.projectGuid.Empty() && header.nodeId == 0) {
        LogPrint(kLogWarning, "NVRAM seems to be empty, no retained points loaded\n");
    } else {
        LogPrint(kLogWarning, "NVRAM contains data from another node, all retained points discarded\n");
    }
    return false;
}

bool CopyPoints(const DboperHandle& medium, const DboperHandle& image) {
    std::vector<int> numbers;
    std::vector<DboperRecord> records;
    if (DboperExport(medium, DboperFilter::All, numbers, records) < 0)
        return LogFailure(kLogError, "Unable to read NVRAM. Error code %d. %s\n");
    const int count = DboperImport(image, numbers, records);
    if (count < 0) return LogFailure(kLogError, "Unable to write Dboper %s. Error code %d. %s\n", image.name);
    LogPrintf(kLogRuntime, "Loaded %d points from NVRAM\n", count);
    return true;
}

void DiscardCorruptPoints(const DboperHandle& image) {
    for (int pointNo = 1; pointNo < image.capacity; ++pointNo) {
        DboperRecord record;
        if (DboperRead(image, pointNo, record) < 0 || !record.flags.HasAny(kDboperStatusAndValue)) continue;
        if (record.crc16 == DboperRecordCrc(record)) continue;
        LogPrintf(kLogError, "Retained point %d in NVRAM is corrupt, point discarded\n", pointNo);
        DboperClearPoint(image, pointNo, kDboperStatusAndValue);
    }
}

}  // namespace

void LoadRetainedPoints(RootEntry& root, const DboperHandle& image) {
    if (root.dboperType == DboperType::None) {
        LogPrint(kLogRuntime, "NVRAM is disabled by command line option, all retained points discarded\n");
        return;
    }
    LogPrint(kLogRuntime, "Loading retained points from NVRAM\n");
    DboperHandle medium;
    if (!OpenMedium(root, medium)) {
        LogPrint(kLogWarning, "NVRAM is unavailable, no retained points loaded\n");
        return;
    }
    const int slots = medium.size / int{sizeof(DboperRecord)} - kDboperHeaderRecords;
    LogPrintf(kLogRuntime, "Opened NVRAM %s, size %d bytes, %d points\n", medium.name, medium.size, slots);
    root.dboperType = medium.type;

    if (HoldsOwnPoints(medium, root) && CopyPoints(medium, image)) DiscardCorruptPoints(image);
    LogPrintf(kLogDebug, "Closing NVRAM %s\n", medium.name);
}

}  // namespace velmora
