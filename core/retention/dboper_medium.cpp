#include "core/retention/dboper_medium.h"

#include <unistd.h>

#include <algorithm>
#include <limits>

#include "core/errors/errors.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

class FileMedium final : public DboperMedium {
public:
    FileMedium(Descriptor file, off_t size) : file_{std::move(file)}, size_{size} {}

    // Beyond the end of the file lie zeros, but a record that is cut short is damage.
    int Read(std::size_t offset, std::span<std::byte> bytes) override {
        const ssize_t count = pread(file_.Fd(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0) return FailWithErrno();
        const std::span<std::byte> missing = bytes.subspan(static_cast<std::size_t>(count));
        if (missing.size() % sizeof(DboperRecord) != 0) return FailWithErrno(EIO);
        std::ranges::fill(missing, std::byte{});
        return 0;
    }

    int Write(std::size_t offset, std::span<const std::byte> bytes) override {
        const ssize_t count = pwrite(file_.Fd(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (count < 0) return FailWithErrno();
        return count == std::ssize(bytes) ? 0 : Fail(kENOSPC);
    }

    int Clear() override {
        return ftruncate(file_.Fd(), 0) == 0 && ftruncate(file_.Fd(), size_) == 0 ? 0 : FailWithErrno();
    }

    int Sync() override { return fdatasync(file_.Fd()) == 0 ? 0 : FailWithErrno(); }

private:
    Descriptor file_;
    off_t size_;
};

class SectionMedium final : public DboperMedium {
public:
    explicit SectionMedium(IpcShmRecord section)
        : section_{std::move(section)}, memory_{section_.data, static_cast<std::size_t>(section_.size)} {}

    int Read(std::size_t offset, std::span<std::byte> bytes) override {
        if (offset + bytes.size() > memory_.size()) return Fail(kEINVAL);
        std::ranges::copy(memory_.subspan(offset, bytes.size()), bytes.begin());
        return 0;
    }

    int Write(std::size_t offset, std::span<const std::byte> bytes) override {
        if (offset + bytes.size() > memory_.size()) return Fail(kEINVAL);
        std::ranges::copy(bytes, memory_.subspan(offset).begin());
        return 0;
    }

    int Clear() override {
        std::ranges::fill(memory_, std::byte{});
        return 0;
    }

    int Sync() override { return 0; }

private:
    IpcShmRecord section_;
    std::span<std::byte> memory_;
};

int AttachFile(const std::filesystem::path& path, int size, DboperHandle& image) {
    const bool create = size != kExistingMedium;
    Descriptor file = OpenFile(path, create ? FileAccess::Keep : FileAccess::Update);
    if (!file || (create && ftruncate(file.Fd(), size) != 0)) return FailWithErrno();
    const off_t length = lseek(file.Fd(), 0, SEEK_END);
    if (length < 0) return FailWithErrno();
    if (length > std::numeric_limits<int>::max()) return Fail(kEACCES);
    image.size = static_cast<int>(length);
    image.medium = std::make_shared<FileMedium>(std::move(file), length);
    return 0;
}

int AttachSection(std::string_view name, int size, DboperHandle& image) {
    IpcShmRecord section;
    if (size == kExistingMedium) {
        if (IpcOpenMutex(name, image.mutex) < 0 || IpcOpenShm(name, 0, section) < 0) return -1;
    } else if (IpcCreateMutex(name, 0, image.mutex) < 0 || IpcCreateShm(name, size, 0, section) < 0) {
        return -1;
    }
    image.size = section.size;
    image.medium = std::make_shared<SectionMedium>(std::move(section));
    return 0;
}

}  // namespace

std::string_view DboperTypeName(DboperType type) {
    switch (type) {
        case DboperType::Sram: return "SRAM";
        case DboperType::File: return "FILE";
        case DboperType::Shm: return "SHM";
        default: return "";
    }
}

int AttachDboperMedium(DboperType type, const std::filesystem::path& name, int size, DboperHandle& image) {
    if (name.empty()) return Fail(kEINVAL);
    image.type = type;
    image.name = DboperTypeName(type);
    switch (type) {
        case DboperType::Sram: return Fail(kENOSYS);
        case DboperType::File: return AttachFile(name, size, image);
        case DboperType::Shm: return AttachSection(name.native(), size, image);
        default: return Fail(kENODEV);
    }
}

}  // namespace velmora
