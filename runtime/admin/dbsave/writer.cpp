#include "runtime/admin/dbsave/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <vector>

#include "core/digest/crc.h"
#include "core/shm/blob_area.h"
#include "runtime/admin/dbsave/file_errors.h"
#include "runtime/admin/dbsave/reader.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFilePrefix = "db";
constexpr std::string_view kDraftSuffix = ".new";

bool Exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

void FlushFolder(const fs::path& folder) {
    const Descriptor opened{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (opened) ::fsync(opened.Fd());
}

// Files that replace others together. Unlike FileReplacement it holds no descriptors, as a project may have thousands
// of blobs, and its drafts have names by which the next save finds those that a kill has left.
class Drafts {
public:
    Drafts() = default;
    Drafts(const Drafts&) = delete;
    Drafts& operator=(const Drafts&) = delete;

    ~Drafts() {
        for (const fs::path& target : targets_) ::unlink(DraftOf(target).c_str());
    }

    bool Write(const fs::path& target, std::span<const ByteView> pieces) {
        const Descriptor file = OpenFile(DraftOf(target), FileAccess::Overwrite);
        if (!file) return ReportDbsaveFileError("create", target);
        targets_.push_back(target);
        const bool written = std::ranges::all_of(pieces, [&](ByteView piece) { return WriteToFile(file.Fd(), piece); });
        return (written && ::fsync(file.Fd()) == 0) || ReportDbsaveFileError("write", target);
    }

    bool Commit() {
        for (const fs::path& target : targets_) {
            if (std::rename(DraftOf(target).c_str(), target.c_str()) != 0)
                return ReportDbsaveFileError("write", target);
        }
        if (!targets_.empty()) FlushFolder(targets_.back().parent_path());
        targets_.clear();
        return true;
    }

private:
    static fs::path DraftOf(fs::path target) { return target += kDraftSuffix; }

    std::vector<fs::path> targets_;
};

void LogWholeTable(const ConfTableDesc& table, const DbsaveTableEntry& entry) {
    LogPrintf(kLogDebug, "Writing an entrie %s table, record count %d+1, record size %d, IDNO %d\n", table.keyName,
              entry.capacity - 1, entry.recordSize, entry.idno);
}

void LogTableUpdate(const ConfTableView& table, const DbsaveTableEntry& stored, const DbsaveTableEntry& entry) {
    const std::string_view name = table.desc.keyName;
    if (stored.idno == entry.idno && stored.crc32 == entry.crc32) {
        LogPrintf(kLogDebug, "%s table is up to date, no update required\n", name);
    } else if (stored.idno > 0 && stored.idno < entry.idno) {
        LogPrintf(kLogDebug, "Writing %s table updated records, record size %d, IDNO %d\n", name, entry.recordSize,
                  entry.idno);
        for (int number = 1; number < table.Capacity(); ++number) {
            const int idno = table.Key(number).idno;
            if (idno >= stored.idno) LogPrintf(kLogDump, "Writing %s table record %d, IDNO %d\n", name, number, idno);
        }
    } else {
        LogWholeTable(table.desc, entry);
    }
}

// The number in "db000012.t08".
std::optional<int> RecordNumberIn(std::string_view name) {
    name.remove_prefix(kFilePrefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc{} || !name.substr(static_cast<std::size_t>(end - name.data())).starts_with('.')) return {};
    return number;
}

class CopyWriter {
public:
    CopyWriter(const DbsaveOwner& owner, const TablePointers& conf) : owner_{owner}, conf_{conf} {}

    bool Save(DbsaveMode mode) {
        if (mode == DbsaveMode::Anew) {
            LogPrint(kLogInfo, "Existing last known good configuration is out of date\n");
        } else {
            ReadStoredHead();
        }
        if (!stored_ && !CreateFolder()) return false;
        if (!DraftBlobFiles() || !DraftTablesFile() || !drafts_.Commit()) return false;
        RemoveStaleFiles();
        return true;
    }

private:
    void ReadStoredHead() {
        if (!Exists(owner_.File())) return;
        const std::optional<DbsaveFile> file = DbsaveFile::Open(owner_.File(), &owner_);
        if (file && file->Matches(LimitsOf(*conf_.header))) stored_ = file->Head();
    }

    bool CreateFolder() const {
        LogPrintf(kLogInfo, "Creating directory %s\n", owner_.folder);
        if (EnsureFolder(owner_.folder)) return true;
        SetErrorFromErrno();
        return LogFailure(kLogError, "Unable to create directory %s. Error code %d. %s\n", owner_.folder);
    }

    DbsaveHead MakeHead() const {
        DbsaveHead head;
        head.header = {
            .signature = {.label = kDbsaveLabel, .version = kDbsaveVersion},
            .shmVersion = kShmVersion,
            .projectGuid = owner_.projectGuid,
            .nodeId = owner_.nodeId,
            .applyGuid = conf_.header->lastApplyGuid,
            .timeZone = conf_.header->timeZone,
        };
        std::size_t offset = sizeof(head);
        for (const ConfTableDesc& desc : kConfTables) {
            const ConfTableView table{conf_, desc};
            head.tables[desc.Number()] = {
                .capacity = table.Capacity(),
                .recordSize = desc.recordSize,
                .blobAreaSize = table.blobs ? table.blobs->size : 0,
                .idno = std::max(table.Idno(), 0),
                .crc32 = Crc32(table.records),
                .offset = static_cast<std::int32_t>(offset),
            };
            offset += table.records.size();
        }
        head.header.signature.crc32 = DbsaveHeadCrc(BytesOf(head));
        return head;
    }

    // An update too takes every table from the segment: that costs what copying the old file would, and cannot carry
    // over a slot that differs from its CRC.
    bool DraftTablesFile() {
        const DbsaveHead head = MakeHead();
        if (!stored_) LogPrintf(kLogInfo, "Creating file \"%s\"\n", owner_.File());

        std::vector<ByteView> pieces{BytesOf(head)};
        for (const ConfTableDesc& desc : kConfTables) {
            const ConfTableView table{conf_, desc};
            pieces.emplace_back(table.records);
            if (stored_) {
                LogTableUpdate(table, stored_->tables[desc.Number()], head.tables[desc.Number()]);
            } else {
                LogWholeTable(desc, head.tables[desc.Number()]);
            }
        }
        if (stored_ && std::ranges::equal(BytesOf(*stored_), BytesOf(head))) return KeepFile(owner_.File());
        LogPrint(kLogDebug, "Writing file header\n");
        return drafts_.Write(owner_.File(), pieces);
    }

    bool DraftBlobFiles() {
        LogPrint(kLogDebug, "Updating blob files\n");
        for (const ConfTableDesc& desc : kConfTables) {
            const ConfTableView table{conf_, desc};
            for (int number = 1; table.blobs && number < table.Capacity(); ++number) {
                if (table.Key(number).no > 0 && !DraftBlobFile(table, number)) return false;
            }
        }
        return true;
    }

    bool DraftBlobFile(const ConfTableView& table, int number) {
        if (BmGetOffset(table.blobs, number) < 0) {
            return LogFailure(kLogError, "Unable to find %s blob %d. Error code %d. %s\n", table.desc.keyName, number);
        }
        const ByteView blob = BmGetData(table.blobs, number);
        const DbsaveBlobHeader header = MakeBlobHeader(table, number, blob);
        const fs::path path = owner_.folder / DbsaveBlobFileName(table.desc, number);
        LogPrintf(kLogInfo, "Updating file \"%s\"\n", path);
        if (stored_ && Exists(path)) {
            if (HoldsBlob(path, header)) return KeepFile(path);
            LogPrintf(kLogDebug, "File \"%s\" is out of date\n", path);
        }
        LogPrint(kLogDebug, "Writing file header\n");
        LogPrint(kLogDebug, "Writing blob\n");
        return drafts_.Write(path, std::array{BytesOf(header), blob});
    }

    DbsaveBlobHeader MakeBlobHeader(const ConfTableView& table, int number, ByteView blob) const {
        DbsaveBlobHeader header{
            .signature = {.label = kDbsaveBlobLabel, .version = kDbsaveBlobVersion},
            .projectGuid = owner_.projectGuid,
            .nodeId = owner_.nodeId,
            .tableNumber = table.desc.Number(),
            .record = table.Key(number),
            .idblob = table.Idblob(number),
            .blobSize = static_cast<std::int32_t>(blob.size()),
            .blobCrc32 = Crc32(blob),
        };
        header.signature.crc32 = DbsaveHeadCrc(BytesOf(header));
        return header;
    }

    // The data are read too: a damaged blob behind a sound header would otherwise never be replaced.
    static bool HoldsBlob(const fs::path& path, const DbsaveBlobHeader& wanted) {
        const std::optional<DbsaveBlobFile> file = DbsaveBlobFile::Open(path);
        if (!file || file->Header().blobSize != wanted.blobSize || file->Header().blobCrc32 != wanted.blobCrc32) {
            return false;
        }
        Bytes blob(static_cast<std::size_t>(wanted.blobSize));
        return file->Read(blob);
    }

    static bool KeepFile(const fs::path& path) {
        LogPrintf(kLogDebug, "File \"%s\" is up to date, no update required\n", path);
        return true;
    }

    bool IsStale(std::string_view name) const {
        if (!name.starts_with(kFilePrefix)) return false;
        if (name.ends_with(kDraftSuffix)) return true;
        const std::optional<int> number = RecordNumberIn(name);
        return number && std::ranges::any_of(kConfTables, [&](const ConfTableDesc& desc) {
                   if (!desc.HasBlobs() || !name.ends_with(desc.blobSuffix)) return false;
                   const ConfTableView table{conf_, desc};
                   return !table.HasSlot(*number) || table.Key(*number).no != *number;
               });
    }

    void RemoveStaleFiles() const {
        std::error_code error;
        for (fs::directory_iterator file{owner_.folder, error}; file != fs::directory_iterator{};
             file.increment(error)) {
            if (!IsStale(file->path().filename().native())) continue;
            LogPrintf(kLogInfo, "Removing file \"%s\"\n", file->path());
            ::unlink(file->path().c_str());
        }
    }

    const DbsaveOwner& owner_;
    const TablePointers& conf_;
    std::optional<DbsaveHead> stored_;  // of the copy that is being updated
    Drafts drafts_;
};

}  // namespace

bool SaveDbsave(const DbsaveOwner& owner, const TablePointers& conf, DbsaveMode mode) {
    LogPrint(kLogRuntime, "Saving last known good configuration\n");
    if (!CopyWriter{owner, conf}.Save(mode)) {
        LogPrint(kLogWarning, "Last known good configuration was not saved\n");
        return false;
    }
    LogPrint(kLogRuntime, "Last known good configuration saved successfully\n");
    return true;
}

}  // namespace velmora
