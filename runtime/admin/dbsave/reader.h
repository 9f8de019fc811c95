// Reads the files of a last-known-good copy, trusting nothing in them. The reason for a refusal goes to the log.
// To browse a copy: DbsaveFile::Open, then ReadTable for each table and DbsaveBlobFile::Open for each blob.
#pragma once

#include <optional>

#include "platform/os/bytes.h"
#include "platform/os/files.h"
#include "runtime/admin/dbsave/format.h"

namespace velmora {

class DbsaveFile {
public:
    // Checks the head and the file's size, and with `owner` that the copy is that node's.
    static std::optional<DbsaveFile> Open(const std::filesystem::path& path, const DbsaveOwner* owner = nullptr,
                                          FileAccess access = FileAccess::Read);

    const DbsaveHead& Head() const { return head_; }
    const DbsaveTableEntry& Entry(const ConfTableDesc& table) const { return head_.tables[table.Number()]; }
    ConfLimits Limits() const;

    // Whether its tables have the shape of a segment with these limits.
    bool Matches(const ConfLimits& limits) const;

    // All slots of the table, checked against their CRC. The span must have the entry's DataSize.
    bool ReadTable(const ConfTableDesc& table, std::span<std::byte> records) const;
    std::optional<Bytes> ReadTable(const ConfTableDesc& table) const;

    // Marks a damaged table, so that it is never restored again. Needs FileAccess::Update.
    bool EraseTable(const ConfTableDesc& table);

private:
    bool ReadHead();
    bool BelongsTo(const DbsaveOwner* owner) const;
    bool HasRightSize() const;
    bool ReportCorrupt(const ConfTableDesc& table) const;

    std::filesystem::path path_;
    Descriptor file_;
    DbsaveHead head_;
};

class DbsaveBlobFile {
public:
    // Checks the header and the file's size.
    static std::optional<DbsaveBlobFile> Open(const std::filesystem::path& path);

    const DbsaveBlobHeader& Header() const { return header_; }

    // The blob, checked against its CRC. The span must have the header's blobSize.
    bool Read(std::span<std::byte> blob) const;

private:
    bool ReadHeader();

    std::filesystem::path path_;
    Descriptor file_;
    DbsaveBlobHeader header_;
};

}  // namespace velmora
