// The three kinds of archive data file, for those who write, load and copy them (docs/reference/archive-files.md).
// A writer holds an exclusive flock on its file from before it has its name; take only a file that can be locked.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/records/root_segment.h"
#include "core/records/task.h"
#include "platform/os/cp1251.h"
#include "platform/os/descriptor.h"

namespace velmora {

struct DataFileKind {
    std::string_view name;  // in messages
    std::string_view extension;
    TaskEvt handOver = {};  // tells the loader that one is complete
};

inline constexpr DataFileKind kPointFile{"POINT", "pnt", TaskEvt::Usr1};
inline constexpr DataFileKind kCurrentFile{"CURRENT", "cur", TaskEvt::Usr2};
inline constexpr DataFileKind kEventFile{"EVENT", "evt", TaskEvt::Usr3};

constexpr int kArchiveLoaderTaskId = 67;

inline std::filesystem::path ArchiveFolderOf(const RootEntry& runtime) {
    return std::filesystem::path{ToUtf8(runtime.dataDir)} / "archive";
}

// Opens a file that its writer has finished, and keeps other takers off it until the descriptor is closed.
// Fails with errno: EBUSY while somebody holds it.
Descriptor TakeDataFile(const std::filesystem::path& path);

// Whether `path` names that open file.
bool IsSameFile(const Descriptor& file, const std::filesystem::path& path);

}  // namespace velmora
