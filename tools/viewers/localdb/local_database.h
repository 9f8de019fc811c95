// Browses the runtime's files on disk: the last-known-good copy dbsave.bin, its blob files and dboper.bin.
// The whole file is in memory and every count, size and offset in it is checked before it is used.
#pragma once

#include <optional>

#include "platform/os/bytes.h"
#include "tools/viewers/frame/tool_options.h"

namespace velmora {

struct LocalDbOptions {
    bool header = false;       // -H
    bool map = false;          // -M
    std::uint32_t tables = 0;  // a bit for each chosen table number; none chooses all
    std::optional<int> row;
    bool utc = false;
    Style style;  // raw and hex; the zone comes from the file
    std::filesystem::path file;
};

LocalDbOptions ReadLocalDbOptions(Words words);

// Prints what the options ask for and returns the exit code. `content` is the whole file.
int BrowseLocalDatabase(ByteView content, const LocalDbOptions& options);

}  // namespace velmora
