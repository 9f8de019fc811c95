#include "server/projecthub/setup/run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRunPrefix = "run-";
// A folder is made under this name and renamed once it is locked, so that no sweep takes it for an ended run.
constexpr std::string_view kNewRunPrefix = ".run-";

Descriptor OpenFolder(const fs::path& folder) {
    return Descriptor{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
}

// A folder of a run that has ended: ours, and locked by nobody.
bool RunEnded(const fs::directory_entry& entry) {
    struct stat status {};
    if (!entry.path().filename().native().starts_with(kRunPrefix)) return false;
    if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return false;
    }
    const Descriptor folder = OpenFolder(entry.path());
    return folder && ::flock(folder.Fd(), LOCK_EX | LOCK_NB) == 0;
}

void ClearEndedRuns(const fs::path& parent) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator{parent, error}) {
        if (RunEnded(entry)) fs::remove_all(entry.path(), error);
    }
}

}  // namespace

std::optional<RunFolder> RunFolder::Claim(const fs::path& parent) {
    ClearEndedRuns(parent);
    std::string made = (parent / kNewRunPrefix).native() + "XXXXXX";
    if (::mkdtemp(made.data()) == nullptr) return std::nullopt;
    // Open to the group, as the temporary folder is: the database server writes its backups here.
    constexpr mode_t kOwnerAndGroup = S_ISGID | S_IRWXU | S_IRWXG;
    Descriptor lock = OpenFolder(made);
    const fs::path path = parent / (std::string{kRunPrefix} + made.substr(made.size() - 6));
    if (!lock || ::fchmod(lock.Fd(), kOwnerAndGroup) != 0 || ::flock(lock.Fd(), LOCK_EX) != 0 ||
        ::rename(made.c_str(), path.c_str()) != 0) {
        ::rmdir(made.c_str());
        return std::nullopt;
    }
    return RunFolder{path, std::move(lock)};
}

}  // namespace velmora
