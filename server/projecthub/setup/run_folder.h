// The folder of one run of the server inside its temporary folder. It is locked while the run lasts, so that a server
// that starts can tell the folders of runs that were killed, and clear them with whatever their jobs left.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/os/descriptor.h"

namespace velmora {

class RunFolder {
public:
    // Clears what ended runs left in `parent`, then makes and locks this run's folder; nothing when it cannot.
    static std::optional<RunFolder> Claim(const std::filesystem::path& parent);

    const std::filesystem::path& Path() const { return path_; }

private:
    RunFolder(std::filesystem::path path, Descriptor lock) : path_{std::move(path)}, lock_{std::move(lock)} {}

    std::filesystem::path path_;
    Descriptor lock_;
};

}  // namespace velmora
