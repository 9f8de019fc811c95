// Listing a folder and matching names against wildcards.
// Inside namespace velmora these hide libc's functions of the same names, whose flags differ: write `::` for those.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/export.h"

namespace velmora {

// The entries, "." and ".." among them, as they were when the listing was started.
struct DirectoryListing {
    std::filesystem::path folder;
    std::vector<std::string> names;
    std::size_t next = 0;
};

VELMORA_API std::optional<DirectoryListing> opendir(const std::filesystem::path& folder);
VELMORA_API std::optional<std::string> readdir(DirectoryListing& listing);
VELMORA_API void rewinddir(DirectoryListing& listing);
// 1, or -1 for a listing that is not open.
VELMORA_API int closedir(std::optional<DirectoryListing>& listing);

inline constexpr int kMatchPathName = 1;  // '/' is matched only by '/'
inline constexpr int kMatchPeriod = 2;    // a leading period is matched only by a period
inline constexpr int kMatchNoEscape = 4;  // a backslash is an ordinary character

// 0 when the name matches, else 1. One byte is one character, and case counts.
VELMORA_API int fnmatch(std::string_view pattern, std::string_view name, int flags);

}  // namespace velmora
