#include "platform/os/ipc/named_section.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/os/ipc/object_folder.h"
#include "platform/os/system_call.h"

namespace velmora {
namespace {

// Pages that tmpfs hands out only when they are touched would turn a full machine into SIGBUS.
bool Reserve(const Descriptor& file, std::size_t size) {
    return Uninterrupted([&] { return ::fallocate(file.Fd(), 0, 0, static_cast<off_t>(size)); }) == 0;
}

}  // namespace

NamedSection NamedSection::Create(std::string_view name, std::size_t size, SectionAccess access,
                                  const Initializer& initialize) {
    if (name.empty() || size == 0) return FailBecause<NamedSection>(EINVAL);
    return CreateAt(ObjectPath(ObjectKind::Section, name), size, access, initialize);
}

NamedSection NamedSection::Open(std::string_view name, SectionAccess access) {
    if (name.empty()) return FailBecause<NamedSection>(EINVAL);
    return OpenAt(ObjectPath(ObjectKind::Section, name), access);
}

NamedSection NamedSection::CreateAt(const std::filesystem::path& path, std::size_t size, SectionAccess access,
                                    const Initializer& initialize) {
    const CreationLock lock = CreationLock::Take();
    if (!lock) return {};
    if (NamedSection existing = OpenAt(path, access); existing || errno != ENOENT) return existing;

    NamedSection section;
    section.path_ = path;
    const Descriptor file = HoldNewObject(path, std::filesystem::file_type::regular);
    if (!file || !Reserve(file, size) || !section.Map(file.Fd(), size, SectionAccess::ReadWrite)) return {};
    if (initialize) initialize(section.memory_);
    if (access == SectionAccess::ReadOnly && ::mprotect(section.memory_.data(), size, PROT_READ) != 0) return {};
    return section;
}

NamedSection NamedSection::OpenAt(const std::filesystem::path& path, SectionAccess access) {
    const CreationLock lock = CreationLock::Take();
    if (!lock) return {};
    const Descriptor file = HoldExistingObject(path);
    struct stat status {};
    if (!file || ::fstat(file.Fd(), &status) != 0) return {};

    NamedSection section;
    if (!section.Map(file.Fd(), static_cast<std::size_t>(status.st_size), access)) return {};
    section.path_ = path;
    section.existed_ = true;
    return section;
}

// The mapping keeps the open file, and with it the holder's lock, after the descriptor is closed.
bool NamedSection::Map(int fd, std::size_t size, SectionAccess access) {
    const int protection = access == SectionAccess::ReadOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    void* const address = ::mmap(nullptr, size, protection, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) return false;
    memory_ = {static_cast<std::byte*>(address), size};
    return true;
}

void NamedSection::KeepUntilExit() {
    memory_ = {};
    path_.clear();
}

NamedSection::NamedSection(NamedSection&& other) noexcept
    : path_{std::exchange(other.path_, {})}, memory_{std::exchange(other.memory_, {})}, existed_{other.existed_} {}

NamedSection& NamedSection::operator=(NamedSection other) noexcept {
    std::swap(path_, other.path_);
    std::swap(memory_, other.memory_);
    std::swap(existed_, other.existed_);
    return *this;
}

NamedSection::~NamedSection() {
    if (!memory_.empty()) ::munmap(memory_.data(), memory_.size());
    if (!path_.empty()) RemoveObjectIfUnheld(path_);
}

}  // namespace velmora
