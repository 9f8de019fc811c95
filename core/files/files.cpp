#include "core/files/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "core/errors/errors.h"
#include "core/files/paths.h"
#include "platform/os/files.h"
#include "platform/os/random.h"

namespace velmora {
namespace {

constexpr std::size_t kBlockSize = 4096;
constexpr std::size_t kTmpNameLength = 8;
constexpr std::size_t kMaxTmpPrefix = 3;
constexpr int kTmpNameAttempts = 9999;

// A folder that we may not look at is taken to exist: what lies below it may still be ours.
bool SeemsToBeFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? S_ISDIR(status.st_mode) : errno == EACCES;
}

int MakeOneFolder(const std::string& path) {
    if (SeemsToBeFolder(path) || ::mkdir(path.c_str(), ACCESSPERMS) == 0) return 0;
    const int reason = errno;
    const bool madeMeanwhile = reason == EEXIST && SeemsToBeFolder(path);
    return madeMeanwhile ? 0 : FailWithErrno(reason);
}

}  // namespace

int SysMakeDirectory(const std::filesystem::path& path, int length) {
    if (path.empty() || length < 0) return Fail(kEINVAL);
    const std::string folder = length == 0 ? path.native() : path.native().substr(0, length);
    for (std::size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1)) {
        if (MakeOneFolder(folder.substr(0, end)) != 0) return -1;
    }
    return MakeOneFolder(folder);
}

std::optional<std::string> SysReadTextFile(const std::filesystem::path& path) {
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) SetErrorFromErrno();
    return text;
}

int SysReadFileBlocks(const std::filesystem::path& path, const std::function<void(std::string_view block)>& consume) {
    const Descriptor file = OpenFile(path, FileAccess::Read);
    if (!file) return FailWithErrno();
    std::array<char, kBlockSize> block;
    while (const ssize_t count = TEMP_FAILURE_RETRY(::read(file.Fd(), block.data(), block.size()))) {
        if (count < 0) return FailWithErrno();
        consume({block.data(), static_cast<std::size_t>(count)});
    }
    return 0;
}

std::optional<std::filesystem::path> StrCreateTmpFileName(const std::filesystem::path& folder,
                                                          std::string_view prefix) {
    if (!folder.empty() && SysMakeDirectory(folder) != 0) return std::nullopt;
    const std::string start{prefix.substr(0, kMaxTmpPrefix)};
    for (int attempt = 0; attempt < kTmpNameAttempts; ++attempt) {
        const std::string digits = RandomText("0123456789abcdef", kTmpNameLength - start.size());
        std::filesystem::path path = StrMakePath(folder, start + digits + ".tmp");
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) return path;
    }
    _winseterrno(kEEXIST);
    return std::nullopt;
}

}  // namespace velmora
