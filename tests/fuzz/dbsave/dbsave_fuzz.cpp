// The input is a length of 16 bits, a blob file of that length, and then dbsave.bin.
#include "core/log/log.h"
#include "runtime/admin/dbsave/reader.h"
#include "runtime/admin/dbsave/restore.h"
#include "tests/support/node/applied_project.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

constexpr int kLargestSegment = 1 << 20;

// With the head's CRC put right, or nothing behind that check would ever be reached.
void WriteSigned(const std::filesystem::path& path, ByteView content, std::size_t headSize) {
    Bytes bytes(content.begin(), content.end());
    if (bytes.size() >= headSize) {
        reinterpret_cast<DbsaveSignature*>(bytes.data())->crc32 = DbsaveHeadCrc(std::span{bytes}.first(headSize));
    }
    WriteToFile(OpenFile(path, FileAccess::Overwrite).Fd(), bytes);
}

void Read(ByteReader in) {
    static const ScratchFolder folder;
    const DbsaveOwner owner{folder.Path(), "{}", 1};
    WriteSigned(folder / "db000001.t08", in.Take(in.U16Le()), sizeof(DbsaveBlobHeader));
    WriteSigned(owner.File(), in.TakeRest(), sizeof(DbsaveHead));

    if (const std::optional<DbsaveFile> file = DbsaveFile::Open(owner.File())) {
        for (const ConfTableDesc& table : kConfTables) file->ReadTable(table);
    }
    const std::optional<ConfLimits> limits = ReadDbsaveLimits(owner);
    if (!limits || ShmGetSize(MakeSegmentHeader(*limits, SegmentType::Conf)) > kLargestSegment) return;

    const auto holdsDirectory = [&](const ConfTableDesc& table) {
        const ConfTableLimit& limit = (*limits)[table.Number()];
        return !table.HasBlobs() || limit.blobAreaSize >= BlobAreaSize(std::max<std::int64_t>(limit.capacity, 1), 0);
    };
    if (std::ranges::all_of(kConfTables, holdsDirectory)) RestoreDbsave(owner, PrivateConfSegment{*limits}.Tables());
}

}  // namespace
}  // namespace velmora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::LogSetLevel(0);
    velmora::Read(velmora::ByteReader{std::as_bytes(std::span{data, size})});
    return 0;
}
