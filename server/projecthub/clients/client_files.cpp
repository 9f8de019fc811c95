#include "server/projecthub/clients/client_files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/os/files.h"
#include "platform/remote/wire/packet.h"
#include "server/projecthub/setup/server_log.h"
#include "server/projecthub/setup/settings.h"

namespace velmora {
namespace {

constexpr std::int32_t kInvalidFileId = -1;
constexpr std::size_t kFilesOfAConnection = 16;
constexpr rlim_t kShareOfTheProcess = 4;  // one in so many descriptors of the process
constexpr std::string_view kCreateFailed = "Ошибка создания файла \"%s\".\r\n%s"_cp;
constexpr std::string_view kOpenFailed = "Ошибка открытия файла \"%s\".\r\n%s"_cp;
constexpr std::string_view kReadFailed = "Ошибка чтения файла.\r\n%s"_cp;
constexpr std::string_view kWriteFailed = "Ошибка записи файла.\r\n%s"_cp;

std::atomic<std::size_t> openOfAllConnections{0};

std::size_t FilesOfAllConnections() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kFilesOfAConnection;
    return std::max<std::size_t>(kFilesOfAConnection, limit.rlim_cur / kShareOfTheProcess);
}

template <class... Args>
[[noreturn]] void ThrowFileError(std::string_view pattern, const Args&... args) {
    throw EVelAppServer{Format(pattern, args..., SystemErrorLines())};
}

void CheckCount(std::int32_t count, std::size_t limit, std::string_view failure) {
    if (count >= 0 && std::cmp_less_equal(count, limit)) return;
    errno = EINVAL;
    ThrowFileError(failure);
}

}  // namespace

ClientFiles::~ClientFiles() {
    openOfAllConnections -= files_.size();
}

std::int32_t ClientFiles::Create(const std::filesystem::path& path) {
    CheckRoom(kCreateFailed, path);
    Descriptor file = OpenLockedFile(path, FileAccess::Keep);
    if (!file || ftruncate(file.Fd(), 0) != 0) ThrowFileError(kCreateFailed, PathText(path));
    return Keep(std::move(file), path);
}

std::int32_t ClientFiles::Open(const std::filesystem::path& path) {
    CheckRoom(kOpenFailed, path);
    Descriptor file = OpenLockedFile(path, FileAccess::Read, FileLock::Shared);
    if (!file) ThrowFileError(kOpenFailed, PathText(path));
    return Keep(std::move(file), path);
}

void ClientFiles::Close(std::int32_t fileId) {
    if (Fd(fileId) == kNoDescriptor) return;
    files_.erase(fileId);
    --openOfAllConnections;
}

std::int32_t ClientFiles::Read(std::int32_t fileId, Bytes& buffer, std::int32_t count) const {
    const int fd = Fd(fileId);
    CheckCount(count, kMaxPacketSize, kReadFailed);
    buffer.assign(count, std::byte{});
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0) ThrowFileError(kReadFailed);
    return static_cast<std::int32_t>(got);
}

void ClientFiles::Write(std::int32_t fileId, ByteView buffer, std::int32_t count) const {
    const int fd = Fd(fileId);
    CheckCount(count, buffer.size(), kWriteFailed);
    if (!WriteToFile(fd, buffer.first(count))) ThrowFileError(kWriteFailed);
}

std::int32_t ClientFiles::Seek(std::int32_t fileId, std::int32_t offset, std::int32_t origin) const {
    const int fd = Fd(fileId);
    const off_t position = origin >= SEEK_SET && origin <= SEEK_END ? lseek(fd, offset, origin) : -1;
    return std::in_range<std::int32_t>(position) ? static_cast<std::int32_t>(position) : -1;
}

std::int64_t ClientFiles::Size(std::int32_t fileId) const {
    struct stat status {};
    return fstat(Fd(fileId), &status) == 0 ? status.st_size : -1;
}

std::int64_t ClientFiles::SizeAfterWrite(std::int32_t fileId, std::int32_t count) const {
    const int fd = Fd(fileId);
    const off_t position = lseek(fd, 0, SEEK_CUR);
    return std::max(Size(fileId), static_cast<std::int64_t>(std::max<off_t>(position, 0)) + std::max(count, 0));
}

const std::filesystem::path& ClientFiles::Path(std::int32_t fileId) const {
    static const std::filesystem::path none;
    return fileId == kInvalidFileId ? none : Find(fileId).path;
}

void ClientFiles::CheckRoom(std::string_view failure, const std::filesystem::path& path) const {
    static const std::size_t ofAll = FilesOfAllConnections();
    if (files_.size() < kFilesOfAConnection && openOfAllConnections < ofAll) return;
    errno = EMFILE;
    ThrowFileError(failure, PathText(path));
}

std::int32_t ClientFiles::Keep(Descriptor file, const std::filesystem::path& path) {
    files_.emplace(++lastId_, OpenFile{std::move(file), path});
    ++openOfAllConnections;
    return lastId_;
}

const ClientFiles::OpenFile& ClientFiles::Find(std::int32_t fileId) const {
    const auto found = files_.find(fileId);
    if (found == files_.end()) throw EVelAppServer{"Файл не открыт."_cp};
    return found->second;
}

int ClientFiles::Fd(std::int32_t fileId) const {
    return fileId == kInvalidFileId ? kNoDescriptor : Find(fileId).descriptor.Fd();
}

}  // namespace velmora
