// The operative database: the values and status bits of points that survive a restart, in a file or in a section.
// A closed handle, or a point number outside 1..capacity-1, gives -1 with EINVAL.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/ipc/ipc.h"
#include "core/records/dboper_image.h"
#include "core/records/point.h"
#include "core/records/root_segment.h"

namespace velmora {

class DboperMedium;

constexpr std::string_view kDboperSramDevice = "/dev/nvramm";
constexpr std::string_view kDboperFileName = "dboper.bin";

constexpr FlagSet<DboperFlags> kDboperStatusAndValue = DboperFlags::Status | DboperFlags::Value;

// An open image, which closes with the handle.
struct DboperHandle {
    DboperType type = DboperType::None;
    std::string_view name;  // "FILE" or "SHM"
    int capacity = 0;       // of the point table
    int size = 0;           // of the image, in bytes
    NamedMutex mutex;       // of a section: every call takes it, and a caller may hold it over several
    std::shared_ptr<DboperMedium> medium;
};

enum class DboperFilter { All = -1, Shared = 0, Mono = 0x10 };

// "SRAM", "FILE" or "SHM".
VELMORA_API std::string_view DboperTypeName(DboperType type);

// `name` is the file's path or the section's base name. ENODEV for an unknown type; Sram always fails with ENOSYS.
// Create gives 1 when it kept the records of a valid image and 0 when it cleared the image; Open refuses an invalid
// one with EACCES.
VELMORA_API int DboperCreate(DboperType type, const std::filesystem::path& name, int capacity, DboperHandle& image);
VELMORA_API int DboperOpen(DboperType type, const std::filesystem::path& name, DboperHandle& image);
VELMORA_API int DboperClose(DboperHandle& image);

// What the CRC fields should hold. The four plain reads and writes neither check nor set them.
VELMORA_API std::uint32_t DboperHeaderCrc(const DboperHeader& header);
VELMORA_API std::uint16_t DboperRecordCrc(const DboperRecord& record);

VELMORA_API int DboperReadHead(const DboperHandle& image, DboperHeader& header);
VELMORA_API int DboperWriteHead(const DboperHandle& image, const DboperHeader& header);

// Return the record size.
VELMORA_API int DboperRead(const DboperHandle& image, int pointNo, DboperRecord& record);
VELMORA_API int DboperWrite(const DboperHandle& image, int pointNo, const DboperRecord& record);
// The records of consecutive points from `firstPointNo` on, in one read; the bytes read. EINVAL unless all of them
// lie in the image.
VELMORA_API int DboperReadRecords(const DboperHandle& image, int firstPointNo, std::span<DboperRecord> records);

// Retain or forget the point's Status, its Value or both. The record size when it was written, 0 when nothing changed.
VELMORA_API int DboperWritePoint(const DboperHandle& image, int pointNo, FlagSet<DboperFlags> what,
                                 const PointRecord& point, const PointRuntime& runtime);
VELMORA_API int DboperClearPoint(const DboperHandle& image, int pointNo, FlagSet<DboperFlags> what);

// Zero one record, or all of them; the header stays.
VELMORA_API int DboperDelete(const DboperHandle& image, int pointNo);
VELMORA_API int DboperClear(const DboperHandle& image);

VELMORA_API int DboperSync(const DboperHandle& image);

// The records that retain something, with their point numbers; returns their count.
VELMORA_API int DboperExport(const DboperHandle& image, DboperFilter filter, std::vector<int>& pointNumbers,
                             std::vector<DboperRecord>& records);

// Skips numbers outside the image; returns how many records were written.
VELMORA_API int DboperImport(const DboperHandle& image, std::span<const int> pointNumbers,
                             std::span<const DboperRecord> records);

}  // namespace velmora
