#define ZLIB_CONST
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>

#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/zip/zip_format.h"

namespace velmora {
namespace {

using namespace zip;

constexpr int kDefaultMemoryLevel = 8;
constexpr std::uint32_t kArchiveAttribute = 0x20;

struct WrittenEntry {
    std::string oemName;
    EntryFields fields{};
    Zip64Extra sizes{};
};

std::uint32_t DosTime(std::time_t moment) {
    constexpr int kFirstYear = 1980 - 1900;
    std::tm at{};
    localtime_r(&moment, &at);
    const unsigned date = std::max(0, at.tm_year - kFirstYear) << 9 | (at.tm_mon + 1) << 5 | at.tm_mday;
    return date << 16 | at.tm_hour << 11 | at.tm_min << 5 | at.tm_sec / 2;
}

std::uint32_t Narrowed(std::uint64_t value) {
    return std::min<std::uint64_t>(value, kSeeZip64);
}

// The extra field lists all three values, so a header that has one must refer to it for all three.
std::uint32_t InHeader(const WrittenEntry& entry, std::uint64_t value) {
    return entry.fields.extraLength == 0 ? value : kSeeZip64;
}

void WriteHeader(OutputFile& output, ByteView header, const WrittenEntry& entry) {
    output.Write(header);
    output.Write(AsBytes(entry.oemName));
    output.Write(BytesOf(entry.sizes).first(entry.fields.extraLength));
}

void CheckDeflate(int result) {
    if (result < 0 && result != Z_BUF_ERROR)
        throw EZipError{Format("Ошибка сжатия ZIP-архива. Код ошибки %d"_cp, result)};
}

void Deflate(z_stream& stream, ByteView input, int flush, OutputFile& output) {
    Bytes block(kBlockSize);
    stream.next_in = reinterpret_cast<const Bytef*>(input.data());
    stream.avail_in = input.size();
    do {
        stream.next_out = reinterpret_cast<Bytef*>(block.data());
        stream.avail_out = block.size();
        CheckDeflate(deflate(&stream, flush));
        output.Write(ByteView{block}.first(block.size() - stream.avail_out));
    } while (stream.avail_out == 0);
}

// Gives the checksum of the source.
std::uint32_t WriteDeflated(int source, std::uint64_t size, OutputFile& output, const ZipProgress& progress) {
    z_stream stream{};
    CheckDeflate(
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kDefaultMemoryLevel, Z_DEFAULT_STRATEGY));
    const ScopeExit end{[&] { deflateEnd(&stream); }};
    std::uint32_t crc = 0;
    ReadBlocks(source, 0, size, [&](ByteView block) {
        crc = UpdateCrc(crc, block);
        Deflate(stream, block, Z_NO_FLUSH, output);
        if (progress) progress(block.size());
    });
    Deflate(stream, {}, Z_FINISH, output);
    return crc;
}

WrittenEntry DescribeEntry(const ZipSource& source, const struct stat& status, std::uint64_t headerOffset) {
    WrittenEntry entry{.oemName = AnsiToOem(source.name)};
    entry.sizes.size = status.st_size;
    entry.sizes.headerOffset = headerOffset;
    entry.fields.dosTime = DosTime(status.st_mtime);
    entry.fields.nameLength = entry.oemName.size();
    if (entry.sizes.size >= kSeeZip64 || headerOffset >= kSeeZip64) {
        entry.fields.versionNeeded = kZip64Version;
        entry.fields.extraLength = sizeof(Zip64Extra);
    }
    return entry;
}

WrittenEntry WriteEntry(OutputFile& output, const ZipSource& source, const ZipProgress& progress) {
    const Descriptor file = OpenFile(source.file, FileAccess::Read);
    struct stat status {};
    if (!file || fstat(file.Fd(), &status) != 0) ThrowFileError(source.file);
    WrittenEntry entry = DescribeEntry(source, status, output.Position());
    const std::uint64_t size = entry.sizes.size;

    // The header needs the checksum and the packed size, so it is written last, into the room left for it.
    const std::uint64_t dataOffset =
        output.Position() + sizeof(TZipLocalFileHeader) + entry.fields.nameLength + entry.fields.extraLength;
    output.Seek(dataOffset);
    entry.fields.crc = WriteDeflated(file.Fd(), size, output, progress);
    if (output.Position() - dataOffset >= size) {
        entry.fields.method = kStored;
        output.Seek(dataOffset);
        ReadBlocks(file.Fd(), 0, size, [&](ByteView block) { output.Write(block); });
    }
    const std::uint64_t end = output.Position();
    entry.sizes.compressedSize = end - dataOffset;
    entry.fields.compressedSize = InHeader(entry, end - dataOffset);
    entry.fields.size = InHeader(entry, size);

    output.Seek(entry.sizes.headerOffset);
    WriteHeader(output, BytesOf(TZipLocalFileHeader{.entry = entry.fields}), entry);
    output.Seek(end);
    return entry;
}

void WriteDirectory(OutputFile& output, const std::vector<WrittenEntry>& entries, std::string_view comment) {
    const std::uint64_t offset = output.Position();
    for (const WrittenEntry& entry : entries) {
        const TZipCentralFileHeader header{.entry = entry.fields,
                                           .externalAttributes = kArchiveAttribute,
                                           .headerOffset = InHeader(entry, entry.sizes.headerOffset)};
        WriteHeader(output, BytesOf(header), entry);
    }
    const std::uint64_t size = output.Position() - offset;
    const auto count = static_cast<std::uint16_t>(entries.size());
    if (offset >= kSeeZip64) {
        output.Write(BytesOf(TZip64EndOfCentralDirectory{
            .entriesOnDisk = count, .entries = count, .directorySize = size, .directoryOffset = offset}));
        output.Write(BytesOf(Zip64Locator{.recordOffset = offset + size}));
    }
    output.Write(BytesOf(TZipEndOfCentralDirectory{.entriesOnDisk = count,
                                                   .entries = count,
                                                   .directorySize = Narrowed(size),
                                                   .directoryOffset = Narrowed(offset),
                                                   .commentLength = static_cast<std::uint16_t>(comment.size())}));
    output.Write(AsBytes(comment));
}

}  // namespace

void TZipWriter::Add(const std::filesystem::path& file, std::string_view name) {
    std::filesystem::path entry = file.lexically_normal().lexically_relative(root_.lexically_normal());
    if (entry.empty() || *entry.begin() == "..") {
        throw EZipError{
            Format("Нельзя добавить файл \"%s\" в ZIP-архив, так как он находится вне корневой папки архива"_cp,
                   FromUtf8(file.filename().native()))};
    }
    if (!name.empty()) entry.replace_filename(std::filesystem::path{ToUtf8(name)}.filename());
    const ZipSource source{.file = file, .name = FromUtf8(entry.native())};
    sources_.insert(std::ranges::upper_bound(sources_, source.name, CaselessLess{}, &ZipSource::name), source);
}

void TZipWriter::Save(const std::filesystem::path& archive) const {
    OutputFile output{archive};
    std::vector<WrittenEntry> entries;
    for (const ZipSource& source : sources_) {
        if (OnFile) OnFile(source);
        entries.push_back(WriteEntry(output, source, OnProgress));
    }
    WriteDirectory(output, entries, Comment);
    output.Keep();
}

}  // namespace velmora
