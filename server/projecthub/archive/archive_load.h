// Puts a node's data file into the open archive: history into the table of its first record's day, or current values.
// It runs on the client's thread, in transactions of its own. Two loads into one archive take turns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace velmora {

class TVelConnectionIB;

struct LoadRequest {
    std::filesystem::path file;
    std::int32_t fileType = 0;     // a VELFILETYPE
    std::int32_t fileVersion = 0;  // the length of a record
    bool begun = false;            // by BeginLoad
};

struct LoadResult {
    static constexpr std::int32_t kRefused = -1;

    std::int32_t records = 0;     // in the file, or kRefused
    std::int32_t unreadable = 0;  // of those, skipped
    std::string refusal{};
};

// A fault of the file is a refusal. A fault of the archive, which the next file would meet too, is ENoLogException.
LoadResult LoadArchiveFile(TVelConnectionIB& connection, const LoadRequest& request);

}  // namespace velmora
