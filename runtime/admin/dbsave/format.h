// The files of the last-known-good copy: dbsave.bin, which is a head and then every table as it lies in the conf
// segment, and one file for each blob.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "runtime/admin/dbsave/conf_tables.h"

namespace velmora {

inline constexpr std::string_view kDbsaveFileName = "dbsave.bin";
inline constexpr std::uint32_t kDbsaveLabel = 0x34534244;  // "DBS4"
inline constexpr std::int32_t kDbsaveVersion = 403;
inline constexpr std::uint32_t kDbsaveBlobLabel = 0x34424244;  // "DBB4"
inline constexpr std::int32_t kDbsaveBlobVersion = 404;

// How both kinds of file begin.
struct [[gnu::packed]] DbsaveSignature {
    std::uint32_t label = 0;
    std::uint32_t crc32 = 0;  // of the rest of the head
    std::int32_t version = 0;
};

struct [[gnu::packed]] DbsaveHeader {
    DbsaveSignature signature;
    std::int32_t shmVersion = 0;
    FixedText<40> projectGuid;
    std::int32_t nodeId = 0;
    FixedText<40> applyGuid;
    FixedText<60> timeZone;
};
static_assert(sizeof(DbsaveHeader) == 160);

struct [[gnu::packed]] DbsaveTableEntry {
    std::int64_t DataSize() const { return std::int64_t{capacity} * recordSize; }

    std::int32_t capacity = 0;  // slot 0 included
    std::int32_t recordSize = 0;
    std::int32_t blobAreaSize = 0;
    std::int32_t idno = 0;  // 0 when the table is not stored, or kErasedIdno
    std::uint32_t crc32 = 0;
    std::int32_t offset = 0;
};
static_assert(sizeof(DbsaveTableEntry) == 24);

struct [[gnu::packed]] DbsaveHead {
    DbsaveHeader header;
    DbsaveTableEntry tables[kTableNumberCount];
};
static_assert(sizeof(DbsaveHead) == 928);

struct [[gnu::packed]] DbsaveBlobHeader {
    DbsaveSignature signature;
    FixedText<40> projectGuid;
    std::int32_t nodeId = 0;
    std::int32_t tableNumber = 0;
    RecordKey record;
    std::int32_t idblob = 0;
    std::int32_t blobSize = 0;
    std::uint32_t blobCrc32 = 0;
};
static_assert(sizeof(DbsaveBlobHeader) == 84);

// Whose copy it is, and where it lies.
struct DbsaveOwner {
    std::filesystem::path File() const { return folder / kDbsaveFileName; }

    std::filesystem::path folder;
    std::string projectGuid;
    int nodeId = 0;
};

// What the signature of a whole head should hold.
std::uint32_t DbsaveHeadCrc(std::span<const std::byte> head);

// "db000012.t08"
std::string DbsaveBlobFileName(const ConfTableDesc& table, int recordNo);

}  // namespace velmora
