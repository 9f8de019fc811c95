#include "platform/zip/zip_format.h"

#include <unistd.h>
#include <zlib.h>

#include "platform/base/format.h"
#include "platform/base/system_info.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

struct LetterRun {
    unsigned char ansi;
    unsigned char oem;
    int count;
};

constexpr LetterRun kLetters[] = {{0xC0, 0x80, 48}, {0xF0, 0xE0, 16}, {0xA8, 0xF0, 1}, {0xB8, 0xF1, 1}};

std::string Recode(std::string_view text, unsigned char LetterRun::*from, unsigned char LetterRun::*to) {
    std::string result;
    for (const unsigned char byte : text) {
        int recoded = byte < cp1251::kFirstNonAscii ? byte : '?';
        for (const LetterRun& run : kLetters) {
            if (byte >= run.*from && byte < run.*from + run.count) recoded = run.*to + (byte - run.*from);
        }
        result += static_cast<char>(recoded);
    }
    return result;
}

}  // namespace

std::string AnsiToOem(std::string_view text) {
    return Recode(text, &LetterRun::ansi, &LetterRun::oem);
}

std::string OemToAnsi(std::string_view text) {
    return Recode(text, &LetterRun::oem, &LetterRun::ansi);
}

namespace zip {

void ThrowDamaged() {
    throw EZipError{"ZIP-архив поврежден или формат не поддерживается"_cp};
}

void ThrowFileError(const std::filesystem::path& file) {
    const std::string reason = GetErrorText(SystemErrorFromErrno(errno));
    throw EZipError{Format("Ошибка доступа к файлу \"%s\". %s"_cp, FromUtf8(file.native()), reason)};
}

void ReadBlocks(int fd, std::uint64_t offset, std::uint64_t size, const std::function<void(ByteView)>& take) {
    Bytes block(std::min<std::uint64_t>(size, kBlockSize));
    while (size > 0) {
        const std::size_t wanted = std::min<std::uint64_t>(size, block.size());
        const ssize_t got = pread(fd, block.data(), wanted, static_cast<off_t>(offset));
        if (got <= 0) ThrowDamaged();
        take(ByteView{block}.first(got));
        offset += got;
        size -= got;
    }
}

std::uint32_t UpdateCrc(std::uint32_t crc, ByteView bytes) {
    return crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
}

OutputFile::OutputFile(std::filesystem::path path)
    : path_{std::move(path)}, file_{OpenFile(path_, FileAccess::Overwrite)} {
    if (!file_) ThrowFileError(path_);
}

OutputFile::~OutputFile() {
    if (file_) unlink(path_.c_str());
}

void OutputFile::Seek(std::uint64_t position) {
    if (lseek(file_.Fd(), static_cast<off_t>(position), SEEK_SET) < 0) ThrowFileError(path_);
    position_ = position;
}

void OutputFile::Write(ByteView bytes) {
    if (!WriteToFile(file_.Fd(), bytes)) ThrowFileError(path_);
    position_ += bytes.size();
}

void OutputFile::Keep() {
    if (ftruncate(file_.Fd(), static_cast<off_t>(position_)) != 0) ThrowFileError(path_);
    file_.Close();
}

}  // namespace zip
}  // namespace velmora
