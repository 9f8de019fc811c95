#include "runtime/admin/dbsave/reader.h"

#include <unistd.h>

#include "core/digest/crc.h"
#include "runtime/admin/dbsave/file_errors.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

template <class... Args>
bool Refuse(int level, PrintfFormat<Args...> format, const Args&... args) {
    LogPrintf(level, format, args...);
    return false;
}

bool ReadAt(const Descriptor& file, off_t offset, std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::pread(file.Fd(), bytes.data(), bytes.size(), offset);
        if (count == 0) errno = EIO;
        if (count <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(count));
        offset += count;
    }
    return true;
}

std::int64_t SizeOf(const Descriptor& file) {
    return ::lseek(file.Fd(), 0, SEEK_END);
}

// What tells one kind of file from the other. A foreign file is a warning for one and an error for the other.
struct FileKind {
    std::uint32_t label;
    std::int32_t version;
    int foreignLevel;
};
constexpr FileKind kTablesKind{kDbsaveLabel, kDbsaveVersion, kLogWarning};
constexpr FileKind kBlobKind{kDbsaveBlobLabel, kDbsaveBlobVersion, kLogError};

bool ReadSignedHead(const Descriptor& file, const fs::path& path, const FileKind& kind, std::span<std::byte> head) {
    if (!ReadAt(file, 0, head)) return Refuse(kind.foreignLevel, "Unable to read header from file \"%s\"\n", path);

    const auto signature = ByteReader{head}.Read<DbsaveSignature>();
    const std::string_view label = AsText(head.first(sizeof(kind.label)));
    if (signature.label != kind.label) {
        return Refuse(kind.foreignLevel, "Unsupported format of file \"%s\" (found %s, required %s)\n", path,
                      label.substr(0, label.find('\0')), AsText(BytesOf(kind.label)));
    }
    LogPrintf(kLogDebug, "File label is %s\n", label);
    if (signature.crc32 != DbsaveHeadCrc(head)) return Refuse(kLogWarning, "Header of file \"%s\" is corrupt\n", path);
    if (signature.version != kind.version) {
        return Refuse(kLogWarning, "Unsupported version of file \"%s\" (found %d, required %d)\n", path,
                      signature.version, kind.version);
    }
    LogPrintf(kLogDebug, "File version is %d\n", signature.version);
    return true;
}

Descriptor OpenToValidate(const fs::path& path, FileAccess access) {
    Descriptor file = OpenFile(path, access);
    if (file) {
        LogPrintf(kLogDebug, "Validating file \"%s\"\n", path);
    } else {
        ReportDbsaveFileError("open", path);
    }
    return file;
}

}  // namespace

std::optional<DbsaveFile> DbsaveFile::Open(const fs::path& path, const DbsaveOwner* owner, FileAccess access) {
    DbsaveFile opened;
    opened.path_ = path;
    opened.file_ = OpenToValidate(path, access);
    if (!opened.file_ || !opened.ReadHead() || !opened.BelongsTo(owner) || !opened.HasRightSize()) return std::nullopt;
    return opened;
}

bool DbsaveFile::ReadHead() {
    if (!ReadSignedHead(file_, path_, kTablesKind, WritableBytesOf(head_))) return false;
    if (head_.header.shmVersion != kShmVersion) {
        return Refuse(kLogWarning, "Unsupported SHM version of file \"%s\" (found %d, required %d)\n", path_,
                      head_.header.shmVersion, kShmVersion);
    }
    LogPrintf(kLogDebug, "File SHM version is %d\n", head_.header.shmVersion);
    return true;
}

bool DbsaveFile::BelongsTo(const DbsaveOwner* owner) const {
    const DbsaveHeader& header = head_.header;
    if (owner && header.projectGuid.View() != owner->projectGuid) {
        return Refuse(kLogWarning, "Unknown Project GUID of file \"%s\" (found %s, required %s)\n", path_,
                      header.projectGuid, owner->projectGuid);
    }
    LogPrintf(kLogDebug, "File Project GUID is %s\n", header.projectGuid);
    if (owner && header.nodeId != owner->nodeId) {
        return Refuse(kLogWarning, "Unknown Node ID of file \"%s\" (found %d, required %d)\n", path_, header.nodeId,
                      owner->nodeId);
    }
    LogPrintf(kLogDebug, "File Node ID is %d\n", header.nodeId);
    LogPrintf(kLogDebug, "File Apply GUID is %s\n", header.applyGuid);
    LogPrintf(kLogDebug, "File Time Zone is %s\n", header.timeZone);
    return true;
}

bool DbsaveFile::HasRightSize() const {
    std::int64_t required = 0;
    for (const DbsaveTableEntry& entry : head_.tables) {
        if (entry.capacity > 0) required = std::max(required, entry.offset + entry.DataSize());
    }
    const std::int64_t size = SizeOf(file_);
    if (size != required) {
        return Refuse(kLogWarning, "Wrong size of file \"%s\" (found %d, required %d)\n", path_, size, required);
    }
    LogPrintf(kLogDebug, "File size is %d bytes\n", size);
    return true;
}

ConfLimits DbsaveFile::Limits() const {
    ConfLimits limits;
    for (const ConfTableDesc& table : kConfTables) {
        const DbsaveTableEntry& entry = Entry(table);
        limits[table.Number()] = {entry.capacity, table.HasBlobs() ? AlignedBlobAreaSize(entry.blobAreaSize) : 0};
    }
    return limits;
}

bool DbsaveFile::Matches(const ConfLimits& limits) const {
    const ConfLimits own = Limits();
    return std::ranges::all_of(kConfTables, [&](const ConfTableDesc& table) {
        const auto same = [&](std::string_view what, std::int64_t found, std::int64_t required) {
            return found == required || Refuse(kLogWarning, "Wrong %s %s of file \"%s\" (found %d, required %d)\n",
                                               table.keyName, what, path_, found, required);
        };
        const int number = table.Number();
        return same("table record count", own[number].capacity, limits[number].capacity) &&
               same("table record size", Entry(table).recordSize, table.recordSize) &&
               same("blobs size", own[number].blobAreaSize, limits[number].blobAreaSize);
    });
}

bool DbsaveFile::ReadTable(const ConfTableDesc& table, std::span<std::byte> records) const {
    const DbsaveTableEntry& entry = Entry(table);
    if (entry.idno < 0) return ReportCorrupt(table);
    if (!ReadAt(file_, entry.offset, records)) return ReportDbsaveFileError("read", path_);
    return Crc32(records) == entry.crc32 || ReportCorrupt(table);
}

std::optional<Bytes> DbsaveFile::ReadTable(const ConfTableDesc& table) const {
    const DbsaveTableEntry& entry = Entry(table);
    // With these three the check of the file's size also bounds the table's.
    if (entry.capacity < 1 || entry.recordSize != table.recordSize || entry.offset < 0) {
        ReportCorrupt(table);
        return std::nullopt;
    }
    Bytes records(static_cast<std::size_t>(entry.DataSize()));
    if (!ReadTable(table, records)) return std::nullopt;
    return records;
}

bool DbsaveFile::ReportCorrupt(const ConfTableDesc& table) const {
    return Refuse(kLogError, "%s table data in file \"%s\" is corrupt\n", table.keyName, path_);
}

bool DbsaveFile::EraseTable(const ConfTableDesc& table) {
    LogPrintf(kLogDebug, "Erasing %s table in file \"%s\"\n", table.keyName, path_);
    LogPrintf(kLogDebug, "Writing %s table map\n", table.keyName);
    head_.tables[table.Number()].idno = kErasedIdno;

    // Header and map go in one write, so that a kill cannot come between them.
    LogPrint(kLogDebug, "Writing file header\n");
    head_.header.signature.crc32 = DbsaveHeadCrc(BytesOf(head_));
    const bool written = ::pwrite(file_.Fd(), &head_, sizeof(head_), 0) == std::ssize(BytesOf(head_));
    return (written && ::fdatasync(file_.Fd()) == 0) || ReportDbsaveFileError("write", path_);
}

std::optional<DbsaveBlobFile> DbsaveBlobFile::Open(const fs::path& path) {
    DbsaveBlobFile opened;
    opened.path_ = path;
    opened.file_ = OpenToValidate(path, FileAccess::Read);
    if (!opened.file_ || !opened.ReadHeader()) return std::nullopt;
    return opened;
}

bool DbsaveBlobFile::ReadHeader() {
    const std::int64_t size = SizeOf(file_);
    if (size < 0) return Refuse(kLogError, "Unable to get size of file \"%s\"\n", path_);
    if (!ReadSignedHead(file_, path_, kBlobKind, WritableBytesOf(header_))) return false;

    LogPrintf(kLogDebug, "File Project GUID is %s\n", header_.projectGuid);
    LogPrintf(kLogDebug, "File Node ID is %d\n", header_.nodeId);
    LogPrintf(kLogDebug, "File table is %d\n", header_.tableNumber);
    LogPrintf(kLogDebug, "File record is %d\n", header_.record.no);
    const std::int64_t blobSize = size - std::int64_t{sizeof(header_)};
    if (blobSize != header_.blobSize) {
        return Refuse(kLogError, "Wrong blob size of file \"%s\" (found %d, required %d)\n", path_, blobSize,
                      header_.blobSize);
    }
    LogPrintf(kLogDebug, "File blob size is %d bytes\n", blobSize);
    return true;
}

bool DbsaveBlobFile::Read(std::span<std::byte> blob) const {
    if (!ReadAt(file_, sizeof(header_), blob)) return ReportDbsaveFileError("read", path_);
    return Crc32(blob) == header_.blobCrc32 || Refuse(kLogError, "Blob data in file \"%s\" is corrupt\n", path_);
}

}  // namespace velmora
