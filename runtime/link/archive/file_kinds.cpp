#include "runtime/link/archive/file_kinds.h"

#include <sys/stat.h>

#include "platform/os/files.h"

namespace velmora {

Descriptor TakeDataFile(const std::filesystem::path& path) {
    Descriptor file = OpenLockedFile(path, FileAccess::Read);
    if (!file || IsSameFile(file, path)) return file;
    // Another taker was done with it between the opening and the lock.
    errno = ENOENT;
    return {};
}

bool IsSameFile(const Descriptor& file, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    if (::fstat(file.Fd(), &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace velmora
