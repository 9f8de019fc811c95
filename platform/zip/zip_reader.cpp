#define ZLIB_CONST
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <utility>

#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/zip/zip_format.h"

namespace velmora {
namespace {

using namespace zip;
using Sink = std::function<void(ByteView)>;

// Walks the archive from its start, and never past its end.
class RecordReader {
public:
    explicit RecordReader(int fd) : fd_{fd}, size_(std::max<off_t>(0, lseek(fd, 0, SEEK_END))) {}

    // The next record, if it is of this kind.
    template <class Record>
    std::optional<Record> Next() {
        const std::uint64_t start = position_;
        const std::uint32_t signature = ByteReader{AsBytes(Text(sizeof signature))}.U32Le();
        position_ = start;
        if (signature != Record::kSignature) return std::nullopt;
        return ByteReader{AsBytes(Text(sizeof(Record)))}.Read<Record>();
    }

    std::string Text(std::size_t size) {
        std::string text;
        ReadBlocks(fd_, Skip(size), size, [&](ByteView block) { text += AsText(block); });
        return text;
    }

    // Gives the position before.
    std::uint64_t Skip(std::uint64_t size) {
        if (size > size_ - position_) ThrowDamaged();
        return std::exchange(position_, position_ + size);
    }

private:
    const int fd_;
    const std::uint64_t size_;
    std::uint64_t position_ = 0;
};

bool LeavesItsFolder(std::string_view name) {
    const std::string path = '/' + ReplaceChar(name, '\\', '/') + '/';
    const bool absolute = path.starts_with("//") || path.find(':') != std::string::npos;
    return absolute || path.find("/../") != std::string::npos;
}

ZipEntry ReadEntry(RecordReader& in, EntryFields fields) {
    ZipEntry entry{.name = OemToAnsi(in.Text(fields.nameLength)),
                   .method = fields.method,
                   .crc = fields.crc,
                   .compressedSize = fields.compressedSize,
                   .size = fields.size};
    if (LeavesItsFolder(entry.name)) ThrowDamaged();

    const std::string extraText = in.Text(fields.extraLength);
    ByteReader extra{AsBytes(extraText)};
    if (extra.U16Le() == Zip64Extra::kId) {
        extra.Skip(sizeof Zip64Extra::restSize);
        entry.size = extra.U64Le();
        entry.compressedSize = extra.U64Le();
        if (!extra.Ok()) ThrowDamaged();
    }
    entry.dataOffset = in.Skip(entry.compressedSize);
    return entry;
}

void SkipCentralDirectory(RecordReader& in, std::size_t entryCount) {
    while (const auto header = in.Next<TZipCentralFileHeader>()) {
        if (entryCount-- == 0) ThrowDamaged();
        in.Skip(header->entry.nameLength + header->entry.extraLength + header->commentLength);
    }
    if (const auto end = in.Next<TZip64EndOfCentralDirectory>()) {
        in.Skip(end->restSize - TZip64EndOfCentralDirectory{}.restSize);
    }
    in.Next<Zip64Locator>();
}

[[noreturn]] void ThrowInflateError(int code) {
    throw EZipError{Format("Ошибка распаковки ZIP-архива. Код ошибки %d"_cp, code)};
}

void Inflate(z_stream& stream, ByteView input, const Sink& sink) {
    Bytes output(kBlockSize);
    stream.next_in = reinterpret_cast<const Bytef*>(input.data());
    stream.avail_in = input.size();
    do {
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = output.size();
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result < 0 && result != Z_BUF_ERROR) ThrowInflateError(result);
        sink(ByteView{output}.first(output.size() - stream.avail_out));
    } while (stream.avail_out == 0);
}

void Unpack(int fd, const ZipEntry& entry, const Sink& sink, const ZipProgress& progress) {
    if (entry.method != kStored && entry.method != kDeflated) ThrowDamaged();
    z_stream stream{};
    if (const int result = inflateInit2(&stream, -MAX_WBITS); result != Z_OK) ThrowInflateError(result);
    const ScopeExit end{[&] { inflateEnd(&stream); }};
    ReadBlocks(fd, entry.dataOffset, entry.compressedSize, [&](ByteView block) {
        entry.method == kStored ? sink(block) : Inflate(stream, block, sink);
        if (progress) progress(block.size());
    });
}

}  // namespace

TZipReader::TZipReader(const std::filesystem::path& archive) : file_{OpenFile(archive, FileAccess::Read)} {
    if (!file_) ThrowFileError(archive);
    RecordReader in{file_.Fd()};
    while (const auto header = in.Next<TZipLocalFileHeader>()) entries_.push_back(ReadEntry(in, header->entry));
    SkipCentralDirectory(in, entries_.size());
    const auto end = in.Next<TZipEndOfCentralDirectory>();
    if (!end) ThrowDamaged();
    comment_ = in.Text(end->commentLength);
}

int TZipReader::IndexOf(std::string_view name) const {
    const auto found = std::ranges::find(entries_, name, &ZipEntry::name);
    return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

void TZipReader::Extract(int index, const std::filesystem::path& destination) const {
    if (index < 0 || index >= Count()) {
        throw EZipError{Format("Индекс файла в ZIP-архиве вышел за границы (%d)"_cp, index)};
    }
    const ZipEntry& entry = entries_[static_cast<std::size_t>(index)];
    const std::filesystem::path own = ToUtf8(ReplaceChar(entry.name, '\\', '/'));
    const std::string& text = destination.native();
    const std::filesystem::path target = text.empty()         ? std::filesystem::path{"."} / own
                                         : text.back() == '/' ? destination / own
                                                              : destination;
    if (OnExtractFile) OnExtractFile(index, target);
    std::uint64_t done = 0;
    try {
        if (Aborted) Abort();
        Extract(entry, target, [&](std::uint64_t blockBytes) {
            done += blockBytes;
            if (OnProgress) OnProgress(index, done, entry.compressedSize);
            // The flag counts before a block; once the last is in, the entry is whole.
            if (Aborted && done < entry.compressedSize) Abort();
        });
    } catch (const EAbort&) {
        if (!Aborted) throw;
    }
}

std::optional<ZipEntry> TZipReader::Find(std::string_view name) const {
    const auto found = std::ranges::find(entries_, name, &ZipEntry::name);
    return found == entries_.end() ? std::nullopt : std::optional{*found};
}

void TZipReader::Extract(const ZipEntry& entry, const std::filesystem::path& destination,
                         const ZipProgress& progress) const {
    EnsureFolder(destination.parent_path());
    if (entry.size == 0) return;

    OutputFile output{destination};
    std::uint32_t crc = 0;
    const auto checkThat = [&](bool sound) {
        if (!sound) throw EZipError{Format("Ошибка контрольной суммы файла \"%s\" в ZIP-архиве"_cp, entry.name)};
    };
    const auto write = [&](ByteView bytes) {
        checkThat(bytes.size() <= entry.size - output.Position());
        crc = UpdateCrc(crc, bytes);
        output.Write(bytes);
    };
    Unpack(file_.Fd(), entry, write, progress);
    checkThat(crc == entry.crc && output.Position() == entry.size);
    output.Keep();
}

}  // namespace velmora
