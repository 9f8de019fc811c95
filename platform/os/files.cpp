#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/os/random.h"
#include "platform/os/system_call.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFileMode = 0666;  // less the umask
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::chrono::milliseconds kLockRetryPeriod{2};
constexpr std::size_t kDraftNameLength = 16;

int OpenFlags(FileAccess access) {
    switch (access) {
        case FileAccess::Read: return O_RDONLY;
        case FileAccess::Update: return O_RDWR;
        case FileAccess::Keep: return O_RDWR | O_CREAT;
        case FileAccess::Append: return O_WRONLY | O_CREAT | O_APPEND;
        case FileAccess::Overwrite: return O_RDWR | O_CREAT | O_TRUNC;
        case FileAccess::CreateNew: return O_RDWR | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

// A link is replaced where it points, so that it stays a link.
fs::path FollowLinks(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? path : resolved;
}

fs::path DraftBeside(const fs::path& target) {
    return target.parent_path() / (".new-" + RandomText("0123456789abcdef", kDraftNameLength));
}

// Nothing when the file system cannot make a file without a name.
Descriptor OpenUnnamedBeside(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path{"."};
    return Descriptor{
        Uninterrupted([&] { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode); })};
}

// The file stays under the second name as well, by a second link, so that its own name never goes missing; a file
// system without links moves it instead. Nothing to do when there is no such file.
bool KeepAs(const fs::path& file, const fs::path& previous) {
    if (::access(file.c_str(), F_OK) != 0) return errno == ENOENT;
    if (::unlink(previous.c_str()) != 0 && errno != ENOENT) return false;
    return ::link(file.c_str(), previous.c_str()) == 0 || ::rename(file.c_str(), previous.c_str()) == 0;
}

// Best effort: only root may give a file away, and not every file system keeps permissions.
void CopyOwnerAndPermissions(const fs::path& from, int to) {
    struct stat status {};
    if (::stat(from.c_str(), &status) != 0) return;
    std::ignore = ::fchown(to, status.st_uid, status.st_gid);
    ::fchmod(to, status.st_mode & ACCESSPERMS);
}

// Makes a rename last through a power cut, where the file system can.
void FlushFolderOf(const fs::path& file) {
    const Descriptor folder = OpenFile(file.parent_path() / ".", FileAccess::Read);
    if (folder) ::fsync(folder.Fd());
}

}  // namespace

Descriptor OpenFile(const fs::path& path, FileAccess access) {
    const int flags = OpenFlags(access) | O_CLOEXEC | O_NOCTTY;
    return Descriptor{Uninterrupted([&] { return ::open(path.c_str(), flags, kNewFileMode); })};
}

Descriptor OpenLockedFile(const fs::path& path, FileAccess access, FileLock lock, Deadline deadline) {
    const bool overwrite = access == FileAccess::Overwrite;
    Descriptor file = OpenFile(path, overwrite ? FileAccess::Keep : access);
    if (!file || !LockFile(file.Fd(), lock, deadline)) return {};
    if (overwrite && ::ftruncate(file.Fd(), 0) != 0) return {};
    return file;
}

bool LockFile(int fd, FileLock lock, Deadline deadline) {
    const int operation = lock == FileLock::Shared ? LOCK_SH : LOCK_EX;
    if (deadline.IsNever()) return Uninterrupted([&] { return ::flock(fd, operation); }) == 0;

    // The kernel has no timed form of this lock.
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return false;
        if (deadline.Passed()) return FailBecause(EBUSY);
        Pause({.deadline = std::min(deadline, Deadline{kLockRetryPeriod})});
    }
    return true;
}

std::optional<std::string> ReadToEnd(int fd) {
    std::string content;
    std::array<char, kReadChunk> chunk;
    while (true) {
        const ssize_t count = Uninterrupted([&] { return ::read(fd, chunk.data(), chunk.size()); });
        if (count < 0) return std::nullopt;
        if (count == 0) return content;
        content.append(chunk.data(), static_cast<std::size_t>(count));
    }
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    const Descriptor file = OpenFile(path, FileAccess::Read);
    if (!file) return std::nullopt;
    return ReadToEnd(file.Fd());
}

bool WriteToFile(int fd, std::span<const std::byte> content) {
    while (!content.empty()) {
        const ssize_t count = Uninterrupted([&] { return ::write(fd, content.data(), content.size()); });
        if (count < 0) return false;
        // Nothing written and no error: the file system has no room, and asking again would never end.
        if (count == 0) return FailBecause(ENOSPC);
        content = content.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

bool WriteToFile(int fd, std::string_view content) {
    return WriteToFile(fd, std::as_bytes(std::span{content}));
}

bool EnsureFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return error ? FailBecause(error.value()) : true;
}

std::optional<fs::path> CreateUniqueFolder(const fs::path& parent, std::string_view prefix) {
    std::string name = (parent / prefix).string() + "XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
    return name;
}

FileReplacement::FileReplacement(const fs::path& target, std::optional<mode_t> mode)
    : target_{FollowLinks(target)}, file_{OpenUnnamedBeside(target_)} {
    if (!file_ && errno != ENOENT) {
        // A file system without nameless files: a hidden draft, which only a crash can leave behind.
        draft_ = DraftBeside(target_);
        file_ = OpenFile(draft_, FileAccess::CreateNew);
    }
    if (!file_) return;
    if (mode) {
        ::fchmod(Fd(), *mode);
    } else {
        CopyOwnerAndPermissions(target_, Fd());
    }
}

FileReplacement::~FileReplacement() {
    const ErrnoKeeper keeper;
    if (file_ && !draft_.empty()) ::unlink(draft_.c_str());
}

bool FileReplacement::Commit(const fs::path& previous) {
    if (::fsync(Fd()) != 0) return false;
    if (draft_.empty()) {
        // Named only now, for as long as it takes to rename it.
        const fs::path draft = DraftBeside(target_);
        const std::string self = "/proc/self/fd/" + std::to_string(Fd());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, draft.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
        draft_ = draft;
    }
    if (!previous.empty() && !KeepAs(target_, previous)) return false;
    if (::rename(draft_.c_str(), target_.c_str()) != 0) return false;
    draft_.clear();
    file_.Close();
    FlushFolderOf(target_);
    return true;
}

bool ReplaceFile(const fs::path& path, std::span<const std::byte> content) {
    FileReplacement replacement{path};
    return replacement && WriteToFile(replacement.Fd(), content) && replacement.Commit();
}

bool ReplaceFile(const fs::path& path, std::string_view content) {
    return ReplaceFile(path, std::as_bytes(std::span{content}));
}

}  // namespace velmora
