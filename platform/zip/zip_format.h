// Private to this folder: the records of a ZIP archive, and the block-wise access that reader and writer share.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/os/bytes.h"
#include "platform/zip/zip_file.h"

namespace velmora::zip {

inline constexpr std::size_t kBlockSize = 64 << 10;
inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;
inline constexpr std::uint16_t kPlainVersion = 20;
inline constexpr std::uint16_t kZip64Version = 45;
inline constexpr std::uint32_t kSeeZip64 = 0xFFFFFFFF;

// What the local and the central header both say of an entry.
struct [[gnu::packed]] EntryFields {
    std::uint16_t versionNeeded = kPlainVersion;
    std::uint16_t flags = 0;
    std::uint16_t method = kDeflated;
    std::uint32_t dosTime = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
};

struct [[gnu::packed]] TZipLocalFileHeader {
    static constexpr std::uint32_t kSignature = 0x04034B50;

    std::uint32_t signature = kSignature;
    EntryFields entry{};
};
static_assert(sizeof(TZipLocalFileHeader) == 30);

struct [[gnu::packed]] TZipCentralFileHeader {
    static constexpr std::uint32_t kSignature = 0x02014B50;

    std::uint32_t signature = kSignature;
    std::uint16_t versionMadeBy = kZip64Version;
    EntryFields entry{};
    std::uint16_t commentLength = 0;
    std::uint16_t firstDisk = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t headerOffset = 0;
};
static_assert(sizeof(TZipCentralFileHeader) == 46);

struct [[gnu::packed]] Zip64Extra {
    static constexpr std::uint16_t kId = 1;

    std::uint16_t id = kId;
    std::uint16_t restSize = 28;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t headerOffset = 0;
    std::uint32_t firstDisk = 0;
};
static_assert(sizeof(Zip64Extra) == 32);

struct [[gnu::packed]] TZip64EndOfCentralDirectory {
    static constexpr std::uint32_t kSignature = 0x06064B50;

    std::uint32_t signature = kSignature;
    std::uint64_t restSize = 44;
    std::uint16_t versionMadeBy = kZip64Version;
    std::uint16_t versionNeeded = kZip64Version;
    std::uint32_t disk = 0;
    std::uint32_t directoryDisk = 0;
    std::uint64_t entriesOnDisk = 0;
    std::uint64_t entries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;
};
static_assert(sizeof(TZip64EndOfCentralDirectory) == 56);

struct [[gnu::packed]] Zip64Locator {
    static constexpr std::uint32_t kSignature = 0x07064B50;

    std::uint32_t signature = kSignature;
    std::uint32_t disk = 0;
    std::uint64_t recordOffset = 0;
    std::uint32_t disks = 1;
};
static_assert(sizeof(Zip64Locator) == 20);

struct [[gnu::packed]] TZipEndOfCentralDirectory {
    static constexpr std::uint32_t kSignature = 0x06054B50;

    std::uint32_t signature = kSignature;
    std::uint16_t disk = 0;
    std::uint16_t directoryDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t entries = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    std::uint16_t commentLength = 0;
};
static_assert(sizeof(TZipEndOfCentralDirectory) == 22);

[[noreturn]] void ThrowDamaged();
// With the text of errno.
[[noreturn]] void ThrowFileError(const std::filesystem::path& file);

// Passes the range to `take` block by block. A range that the file does not hold counts as damage.
void ReadBlocks(int fd, std::uint64_t offset, std::uint64_t size, const std::function<void(ByteView)>& take);

std::uint32_t UpdateCrc(std::uint32_t crc, ByteView bytes);

// A new file, which is deleted again unless it is kept.
class OutputFile {
public:
    explicit OutputFile(std::filesystem::path path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    std::uint64_t Position() const { return position_; }
    void Seek(std::uint64_t position);
    void Write(ByteView bytes);
    // Ends the file at the present position.
    void Keep();

private:
    std::filesystem::path path_;
    Descriptor file_;
    std::uint64_t position_ = 0;
};

}  // namespace velmora::zip
