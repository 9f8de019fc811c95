#include "platform/os/ipc/object_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/percent_coding.h"
#include "platform/os/system_call.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char kMachineFolder[] = "/dev/shm/velmora";
constexpr mode_t kFolderMode = S_ISGID | S_IRWXU | S_IRWXG;
constexpr auto kObjectMode = static_cast<mode_t>(kObjectPermissions);
constexpr std::size_t kLongestPlainName = 200;  // with a hash behind it, still a legal file name

// The calling thread's hold on the creation lock. Trivial, as objects are also closed while the program exits.
thread_local int lockedFolder = kNoDescriptor;
thread_local int lockDepth = 0;

// The thread sanitizer does not see a file lock, so it is told that the creation lock orders what threads do under
// it, such as filling the process's table of mapped mutexes. One address stands for the lock of every home.
#if defined(__SANITIZE_THREAD__)
char creationLockTag;
void CreationLockTaken() {
    __tsan_acquire(&creationLockTag);
}
void CreationLockReleasing() {
    __tsan_release(&creationLockTag);
}
#else
void CreationLockTaken() {}
void CreationLockReleasing() {}
#endif

// FNV-1a: unlike std::hash it is the same in every build, and processes of different builds must meet.
std::string StableHash(std::string_view text) {
    constexpr std::uint64_t kOffsetBasis = 0xCBF29CE484222325;
    constexpr std::uint64_t kPrime = 0x100000001B3;
    std::uint64_t hash = kOffsetBasis;
    for (const char character : text) hash = (hash ^ static_cast<unsigned char>(character)) * kPrime;
    return std::to_string(hash);
}

// Anybody can take a name in /dev/shm, so a link there, or a folder open to all, is not trusted.
Descriptor OpenObjectFolder() {
    const fs::path path = ObjectFolder();
    const bool created = ::mkdir(path.c_str(), kFolderMode) == 0;
    Descriptor folder{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (!folder) return {};
    if (created) ::fchmod(folder.Fd(), kFolderMode);

    struct stat status {};
    if (::fstat(folder.Fd(), &status) != 0) return {};
    if (status.st_mode & S_IWOTH) return FailBecause<Descriptor>(EACCES);
    return folder;
}

Descriptor OpenObject(const fs::path& path) {
    return Descriptor{::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
}

struct flock WholeFile(short type) {
    return {.l_type = type, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0, .l_pid = 0};
}

bool Hold(const Descriptor& object) {
    struct flock lock = WholeFile(F_RDLCK);
    return ::fcntl(object.Fd(), F_OFD_SETLK, &lock) == 0;
}

// In doubt an object is held: removing a live one would split its users in two.
bool IsHeld(const Descriptor& object) {
    struct flock lock = WholeFile(F_WRLCK);
    return ::fcntl(object.Fd(), F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

// Opens an object that somebody holds. The remains of one that nobody holds are removed.
Descriptor OpenLiveObject(const fs::path& path) {
    Descriptor object = OpenObject(path);
    if (!object || IsHeld(object)) return object;
    ::unlink(path.c_str());
    return FailBecause<Descriptor>(ENOENT);
}

// Killed processes leave their files behind, and some names never come again. Every new process clears them away.
void SweepOnce(const fs::path& folder) {
    static std::atomic<bool> swept{false};
    if (swept.exchange(true)) return;
    std::error_code error;
    for (fs::directory_iterator entry{folder, error}; entry != fs::directory_iterator{}; entry.increment(error)) {
        OpenLiveObject(entry->path());
    }
}

}  // namespace

fs::path ObjectFolder() {
    const std::optional<fs::path> home = HomeFolder();
    if (!home) return kMachineFolder;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(*home, error);
    return std::string{kMachineFolder} + '-' + StableHash(error ? home->native() : resolved.native());
}

CreationLock CreationLock::Take(Deadline deadline) {
    if (lockDepth == 0) {
        Descriptor folder = OpenObjectFolder();
        if (!folder) return {};
        if (!LockFile(folder.Fd(), FileLock::Exclusive, deadline)) {
            return FailBecause<CreationLock>(errno == EBUSY ? ETIMEDOUT : errno);
        }
        lockedFolder = folder.Release();
        CreationLockTaken();
    }
    ++lockDepth;
    CreationLock lock;
    lock.held_ = true;
    return lock;
}

CreationLock::~CreationLock() {
    if (!held_ || --lockDepth > 0) return;
    const Descriptor folder{std::exchange(lockedFolder, kNoDescriptor)};
    CreationLockReleasing();
    // Closing alone would leave it locked while a child that is being started has a copy of the descriptor.
    ::flock(folder.Fd(), LOCK_UN);
}

fs::path ObjectPath(ObjectKind kind, std::string_view name) {
    std::string file = PercentEncode(name, "/");
    if (file.size() > kLongestPlainName) file = file.substr(0, kLongestPlainName) + '~' + StableHash(name);
    return ObjectFolder() / (std::string{static_cast<char>(kind), '.'} + file);
}

Descriptor HoldExistingObject(const fs::path& path) {
    Descriptor object = OpenLiveObject(path);
    if (!object || !Hold(object)) return {};
    return object;
}

Descriptor HoldNewObject(const fs::path& path, fs::file_type type) {
    SweepOnce(path.parent_path());
    const mode_t format = type == fs::file_type::fifo ? S_IFIFO : S_IFREG;
    if (::mknod(path.c_str(), format | kObjectMode, 0) != 0) return {};
    Descriptor object = OpenObject(path);
    if (!object || ::fchmod(object.Fd(), kObjectMode) != 0 || !Hold(object)) return {};
    return object;
}

void RemoveObjectIfUnheld(const fs::path& path) {
    const ErrnoKeeper keeper;
    if (const CreationLock lock = CreationLock::Take()) OpenLiveObject(path);
}

}  // namespace velmora
