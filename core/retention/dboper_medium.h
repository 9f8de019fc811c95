// Where the bytes of a retention image lie. A medium knows nothing of points and takes no lock.
// Its operations give 0, or -1 with the error code set.
#pragma once

#include "core/retention/dboper.h"

namespace velmora {

class DboperMedium {
public:
    virtual ~DboperMedium() = default;

    virtual int Read(std::size_t offset, std::span<std::byte> bytes) = 0;
    virtual int Write(std::size_t offset, std::span<const std::byte> bytes) = 0;
    virtual int Clear() = 0;
    virtual int Sync() = 0;
};

// Instead of a size: the medium must exist, and keeps the size it has.
constexpr int kExistingMedium = 0;

// Fills in all of the handle but its capacity.
int AttachDboperMedium(DboperType type, const std::filesystem::path& name, int size, DboperHandle& image);

}  // namespace velmora
