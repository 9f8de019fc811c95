#include "core/log/log_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/errors/errors.h"
#include "core/files/paths.h"
#include "core/text/strings.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kOldestNumber = 1;
constexpr int kNewestNumber = 9;
constexpr std::size_t kMaxRotatedPath = 279;

std::int64_t SizeOf(const LogFile& file) {
    return ::lseek(file.descriptor.Fd(), 0, SEEK_END);
}

int Open(LogFile& file) {
    file.descriptor = OpenFile(file.path, FileAccess::Append);
    return file.IsOpen() ? 0 : FailWithErrno();
}

int Append(const LogFile& file, std::string_view text) {
    const std::string stored = StrReplace(StrReplace(text, "\r\n", "\n", true), "\n", "\r\n", true);
    return WriteToFile(file.descriptor.Fd(), stored) ? 0 : FailWithErrno();
}

fs::path Numbered(const fs::path& path, int number) {
    return StrChangeFileExt(path, "." + std::to_string(number));
}

// When all nine are taken, the oldest is dropped and the others move down.
fs::path FreeNumberedName(const fs::path& path) {
    for (int number = kOldestNumber; number <= kNewestNumber; ++number) {
        if (::access(Numbered(path, number).c_str(), F_OK) != 0) return Numbered(path, number);
    }
    for (int number = kOldestNumber; number < kNewestNumber; ++number) {
        std::rename(Numbered(path, number + 1).c_str(), Numbered(path, number).c_str());
    }
    return Numbered(path, kNewestNumber);
}

bool IsDueForRotation(const LogFile& file) {
    const bool rotates = file.sizeLimit != 0 && !file.path.empty() && file.path.native().size() <= kMaxRotatedPath;
    return rotates && SizeOf(file) > file.sizeLimit;
}

// A file that cannot be renamed just goes on growing.
// The new file is open to whom the old one was.
int Rotate(LogFile& file) {
    struct stat status {};
    const bool known = ::fstat(file.descriptor.Fd(), &status) == 0;
    file.descriptor.Close();
    std::rename(file.path.c_str(), FreeNumberedName(file.path).c_str());
    if (Open(file) != 0) return -1;
    if (known) ::fchmod(file.descriptor.Fd(), status.st_mode & ACCESSPERMS);
    return 0;
}

}  // namespace

int LogFileCreate(const fs::path& path, LogFile& file) {
    if (path.empty()) return Fail(kEINVAL);
    file.path = path;
    if (Open(file) != 0) return -1;
    return SizeOf(file) > 0 ? Append(file, "\n") : 0;
}

int LogFileWrite(LogFile& file, std::string_view text) {
    if (!file.IsOpen()) return Fail(kEBADF);
    if (IsDueForRotation(file) && Rotate(file) != 0) return -1;
    return Append(file, text) == 0 ? static_cast<int>(text.size()) : -1;
}

int LogFileSync(LogFile& file) {
    return ::fsync(file.descriptor.Fd()) == 0 ? 0 : FailWithErrno();
}

int LogFileClose(LogFile& file) {
    file.descriptor.Close();
    return 0;
}

}  // namespace velmora
